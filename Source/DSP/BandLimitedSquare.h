#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <vector>

// A square wave with no harmonic at or above the band limit, so nothing
// folds back below Nyquist: read from tables of its Fourier series (odd
// harmonics at 1/n) that stop after 1, 3, 7 ... 255 harmonics, the richest
// table whose highest harmonic stays under 0.45 of the sample rate chosen
// for each frequency. A table is read with linear interpolation; with 4096
// points its error lies more than 90 dB below the wave.
//
// The tables are made once, on first use; call tables() where allocation
// is allowed (a voice's prepare) before the first note.
class BandLimitedSquare
{
public:
    static constexpr int tableSize = 4096, numTables = 8;

    struct Tables
    {
        std::array<std::vector<float>, numTables> waves; // each tableSize + 1 points (the first again at the end)
    };
    static const Tables& tables();

    // The highest harmonic of table level (1, 3, 7 ... 255).
    static constexpr int highestHarmonic (int level) noexcept { return (2 << level) - 1; }

    // Frequency in Hz at a sample rate: the table and the step per sample.
    // Allocates nothing.
    void setFrequency (double hz, double sampleRate) noexcept;

    void reset (double startPhase = 0.0) noexcept { phase = startPhase - std::floor (startPhase); }

    float nextSample() noexcept
    {
        const auto position = phase * tableSize;
        const auto index = (int) position;
        const auto fraction = (float) (position - index);
        const auto* wave = table;
        const auto out = wave[index] + fraction * (wave[index + 1] - wave[index]);
        phase += increment;
        if (phase >= 1.0)
            phase -= 1.0;
        return out;
    }

private:
    const float* table = nullptr;
    double phase = 0.0, increment = 0.0;
};
