#pragma once

#include "Onsets.h"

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

    // The window a spectrum is taken under: Hann (a narrow peak, its
    // leakage 58 dB down 7 bins away), or the four-term Blackman-Harris
    // (a peak 8 bins wide, and under -92 dB beyond: for power far below a
    // tone's, such as aliasing).
    enum class Window
    {
        hann,
        blackmanHarris
    };

    // Power per FFT bin of s[from, from + 2^order) under a window
    // (zero-padded past the end); bin k sits at k * sampleRate / 2^order Hz.
    inline std::vector<double> powerSpectrum (const Signal& s, size_t from, int order, Window window = Window::hann)
    {
        const auto size = (size_t) 1 << order;
        std::vector<float> data (2 * size, 0.0f);
        for (size_t i = 0; i < size && from + i < s.size(); ++i)
        {
            const auto x = juce::MathConstants<double>::twoPi * (double) i / (double) size;
            const auto w = window == Window::hann ? 0.5 - 0.5 * std::cos (x)
                                                  : 0.35875 - 0.48829 * std::cos (x) + 0.14128 * std::cos (2.0 * x) - 0.01168 * std::cos (3.0 * x);
            data[i] = s[from + i] * (float) w;
        }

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

    // Clicks: samples the signal's own recent past cannot account for. A
    // linear predictor (order 12), fitted every 128 samples to the 1024
    // samples before, predicts each sample from the 12 before it: sound that
    // goes on as it was, tone or decay, bright or dark, leaves a small error;
    // a cut, a jump or a restarted waveform leaves an error of about its
    // whole level. A sample is a click when its error is above `floor`, above
    // `share` of the signal's peak over the 1024 samples before it, and more
    // than `ratio` times the predictor's RMS error over those samples (the
    // first 1024 samples have no past and are not judged). Noise cannot be
    // predicted, so a cut in noise is found another way: where the RMS over
    // the 32 samples from a sample on is 30 dB below the RMS over the 32
    // before it, from above -40 dBFS and a tenth of the peak over the 1024
    // samples before (a decay ramping down to nothing, however short, ends
    // far below its peak), which no decay of ours does in a millisecond: the
    // first sample of such a fall. Returns their positions, in order.
    inline std::vector<size_t> clicks (const Signal& s, double ratio = 12.0, double floor = 1.0e-3, double share = 0.05)
    {
        constexpr size_t order = 12, past = 1024, hop = 128;
        std::vector<size_t> found;

        for (size_t start = past; start < s.size(); start += hop)
        {
            // The autocorrelation of the past (Hann windowed), then
            // Levinson-Durbin for the predictor and its error power.
            std::vector<double> x (past), r (order + 1, 0.0);
            for (size_t i = 0; i < past; ++i)
                x[i] = (double) s[start - past + i] * (0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * ((double) i + 0.5) / (double) past));
            for (size_t lag = 0; lag <= order; ++lag)
                for (size_t i = lag; i < past; ++i)
                    r[lag] += x[i] * x[i - lag];
            r[0] *= 1.0 + 1.0e-9;

            // After digital silence the prediction is silence, and anything
            // above the floor is a click.
            std::vector<double> a (order + 1, 0.0), previous;
            a[0] = 1.0;
            auto error = r[0];
            for (size_t m = 1; m <= order && error > 1.0e-30; ++m)
            {
                double acc = r[m];
                for (size_t k = 1; k < m; ++k)
                    acc += a[k] * r[m - k];
                const auto reflection = -acc / error;
                previous = a;
                for (size_t k = 1; k < m; ++k)
                    a[k] = previous[k] + reflection * previous[m - k];
                a[m] = reflection;
                error *= 1.0 - reflection * reflection;
            }

            // The Hann window keeps 3/8 of the power: the unwindowed error.
            const auto typical = std::sqrt (std::max (error, 0.0) / (0.375 * (double) past));
            const auto level = peak (s, start - past, start);

            for (size_t i = start; i < std::min (start + hop, s.size()); ++i)
            {
                double e = s[i];
                for (size_t k = 1; k <= order; ++k)
                    e += a[k] * (double) s[i - k];
                e = std::abs (e);
                if (e > floor && e > share * level && e > ratio * typical)
                    found.push_back (i);
            }
        }

        constexpr size_t stretch = 32;
        std::vector<double> squares (s.size() + 1, 0.0);
        for (size_t i = 0; i < s.size(); ++i)
            squares[i + 1] = squares[i] + (double) s[i] * (double) s[i];
        auto falls = [&] (size_t i)
        {
            const auto before = std::sqrt ((squares[i] - squares[i - stretch]) / (double) stretch);
            const auto after = std::sqrt (std::max (0.0, squares[i + stretch] - squares[i]) / (double) stretch);
            return before > 0.01 && after < before * 0.0316 && before > 0.1 * peak (s, i - past, i);
        };
        for (size_t i = past; i + stretch <= s.size(); ++i)
            if (falls (i) && ! falls (i - 1))
                found.push_back (i);
        std::sort (found.begin(), found.end());
        found.erase (std::unique (found.begin(), found.end()), found.end());
        return found;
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
