#pragma once

#include "RenderJob.h"

// The figures we steer performance by: the real processor in a Release
// build at 48 kHz, block sizes 32, 128 and 512, the median of several runs on
// one thread. A dense pattern, an idle instance (its tails died), a silent
// one (it never played), and the floor: the bare JUCE stages the design
// requires, fed noise. Prints a table, then dense against the others.
namespace Benchmark
{
    void run (std::ostream& out, int runs = 5);
} // namespace Benchmark
