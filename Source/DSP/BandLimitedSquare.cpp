/*
 * Builds one shared set of square wave tables on first use, then gives each oscillator a pointer
 * into it and a phase step to suit its frequency.
 */
#include "DSP/BandLimitedSquare.h"

const BandLimitedSquare::Tables& BandLimitedSquare::tables()
{
    static const Tables made = []
    {
        Tables t;
        for (int level = 0; level < numTables; ++level)
        {
            auto& wave = t.waves[(size_t) level];
            wave.assign ((size_t) tableSize + 1, 0.0f);
            // Runs one point past the cycle, so that interpolating from the last index can read
            // index + 1.
            for (int i = 0; i <= tableSize; ++i)
            {
                const auto x = juce::MathConstants<double>::twoPi * i / tableSize;
                double sum = 0.0;
                for (int n = 1; n <= highestHarmonic (level); n += 2)
                    sum += std::sin (n * x) / n;
                wave[(size_t) i] = (float) (4.0 / juce::MathConstants<double>::pi * sum);
            }
        }
        return t;
    }();
    return made;
}

void BandLimitedSquare::setFrequency (double hz, double sampleRate) noexcept
{
    const auto& all = tables();
    const auto limit = 0.45 * sampleRate;
    auto level = 0;
    // At 1000 Hz and 48 kHz the limit is 21600 Hz: 15 harmonics fit, 31 would reach 31000, so
    // level 3 is taken. Level 0, a plain sine, is the fallback when nothing richer fits.
    while (level + 1 < numTables && highestHarmonic (level + 1) * hz < limit)
        ++level;
    table = all.waves[(size_t) level].data();
    // At most half a cycle per sample, so one subtraction in nextSample() is enough to wrap the
    // phase.
    increment = juce::jlimit (0.0, 0.5, hz / sampleRate);
}
