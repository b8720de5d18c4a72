#pragma once

#include <cmath>
#include <vector>

// The ruler for where hits start, apart from the other rulers (Measure.h)
// because it needs nothing of JUCE: the tests of the built plug-ins, which
// compile a JUCE of their own without its DSP module, use it too. Checked
// against a known signal in MeasureTest.cpp.
namespace Measure
{
    // Where each hit starts: the first sample above the threshold after at
    // least gap samples at or below it (the signal's start counts as quiet).
    inline std::vector<int> onsets (const std::vector<float>& s, float threshold, int gap = 1500)
    {
        std::vector<int> found;
        int quiet = gap;
        for (size_t i = 0; i < s.size(); ++i)
        {
            if (std::abs (s[i]) > threshold)
            {
                if (quiet >= gap)
                    found.push_back ((int) i);
                quiet = 0;
            }
            else
                ++quiet;
        }
        return found;
    }
} // namespace Measure
