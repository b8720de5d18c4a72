#pragma once

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <vector>

// Rulers for rendered audio. Each is checked against a signal with a known
// answer in MeasureTest.cpp, so a broken ruler cannot pass broken audio.
namespace Measure
{
    using Signal = std::vector<float>;

    inline size_t clampEnd (const Signal& s, size_t to) { return std::min (to, s.size()); }

    inline double rms (const Signal& s, size_t from, size_t to)
    {
        to = clampEnd (s, to);
        if (to <= from)
            return 0.0;

        double sum = 0.0;
        for (size_t i = from; i < to; ++i)
            sum += (double) s[i] * s[i];
        return std::sqrt (sum / (double) (to - from));
    }

    inline double peak (const Signal& s, size_t from = 0, size_t to = SIZE_MAX)
    {
        double result = 0.0;
        for (size_t i = from; i < clampEnd (s, to); ++i)
            result = std::max (result, (double) std::abs (s[i]));
        return result;
    }

    inline bool allFinite (const Signal& s)
    {
        return std::all_of (s.begin(), s.end(), [] (float x)
                            {
                                return std::isfinite (x);
                            });
    }

    // Sample positions where the signal changes sign (from negative to
    // non-negative or back), in [from, to).
    inline std::vector<size_t> zeroCrossings (const Signal& s, size_t from, size_t to)
    {
        std::vector<size_t> result;
        for (size_t i = from + 1; i < clampEnd (s, to); ++i)
            if ((s[i - 1] < 0.0f) != (s[i] < 0.0f))
                result.push_back (i);
        return result;
    }

    // Frequency in Hz over `cycles` whole cycles, starting at the first zero
    // crossing at or after `from`; 0 when the signal has fewer crossings.
    inline double frequencyOverCycles (const Signal& s, size_t from, int cycles, double sampleRate)
    {
        const auto crossings = zeroCrossings (s, from, s.size());
        if ((int) crossings.size() < 2 * cycles + 1)
            return 0.0;
        const auto samples = (double) (crossings[(size_t) (2 * cycles)] - crossings[0]);
        return cycles * sampleRate / samples;
    }

    // First and last index whose magnitude exceeds the threshold; SIZE_MAX when none does.
    inline size_t firstAbove (const Signal& s, float threshold, size_t from = 0)
    {
        for (size_t i = from; i < s.size(); ++i)
            if (std::abs (s[i]) > threshold)
                return i;
        return SIZE_MAX;
    }

    inline size_t lastAbove (const Signal& s, float threshold)
    {
        for (size_t i = s.size(); i-- > 0;)
            if (std::abs (s[i]) > threshold)
                return i;
        return SIZE_MAX;
    }
    // Power per FFT bin of s[from, from + 2^order) under a Hann window
    // (zero-padded past the end); bin k sits at k * sampleRate / 2^order Hz.
    inline std::vector<double> powerSpectrum (const Signal& s, size_t from, int order)
    {
        const auto size = (size_t) 1 << order;
        std::vector<float> data (2 * size, 0.0f);
        for (size_t i = 0; i < size && from + i < s.size(); ++i)
            data[i] = s[from + i] * (float) (0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * (double) i / (double) size));

        juce::dsp::FFT fft (order);
        fft.performFrequencyOnlyForwardTransform (data.data(), true);

        std::vector<double> power (size / 2 + 1);
        for (size_t k = 0; k < power.size(); ++k)
            power[k] = (double) data[k] * (double) data[k];
        return power;
    }

    // The share (0..1) of the spectrum's power in [lowHz, highHz).
    inline double bandShare (const std::vector<double>& power, double sampleRate, double lowHz, double highHz)
    {
        const auto binHz = sampleRate / (2.0 * (double) (power.size() - 1));
        double inBand = 0.0, total = 0.0;
        for (size_t k = 0; k < power.size(); ++k)
        {
            const auto hz = (double) k * binHz;
            total += power[k];
            if (hz >= lowHz && hz < highHz)
                inBand += power[k];
        }
        return total > 0.0 ? inBand / total : 0.0;
    }

    // The power-weighted mean frequency of the spectrum, in Hz.
    inline double spectralCentroid (const std::vector<double>& power, double sampleRate)
    {
        const auto binHz = sampleRate / (2.0 * (double) (power.size() - 1));
        double weighted = 0.0, total = 0.0;
        for (size_t k = 0; k < power.size(); ++k)
        {
            weighted += power[k] * (double) k * binHz;
            total += power[k];
        }
        return total > 0.0 ? weighted / total : 0.0;
    }
} // namespace Measure
