#pragma once

#include "RenderJob.h"

// The figure we steer performance by: the real processor in a Release build,
// a dense and an idle pattern, block sizes 32, 128 and 512 at 48 kHz, the
// median of several runs on one thread. Prints a table to out.
namespace Benchmark
{
    void run (std::ostream& out, int runs = 5);
} // namespace Benchmark
