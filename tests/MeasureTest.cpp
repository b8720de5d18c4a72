// Guards the rulers themselves: each measurement against a signal whose
// answer is known.
#include <gtest/gtest.h>

#include <numeric>

#include "Measure.h"

#include <juce_core/juce_core.h>

namespace
{
    Measure::Signal sine (double hz, double sampleRate, size_t length, float amplitude = 1.0f, double phase = 0.3)
    {
        Measure::Signal s (length);
        for (size_t i = 0; i < length; ++i)
            s[i] = amplitude * (float) std::sin (phase + juce::MathConstants<double>::twoPi * hz * (double) i / sampleRate);
        return s;
    }
} // namespace

TEST (Measure, LevelsOfAKnownSine)
{
    const auto s = sine (1000.0, 48000.0, 48000, 0.5f);
    EXPECT_NEAR (Measure::rms (s, 0, s.size()), 0.5 / std::sqrt (2.0), 1.0e-4);
    EXPECT_NEAR (Measure::peak (s), 0.5, 1.0e-3);
    EXPECT_EQ (Measure::rms (s, 10, 10), 0.0);
    EXPECT_TRUE (Measure::allFinite (s));

    auto broken = s;
    broken[100] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE (Measure::allFinite (broken));
}

TEST (Measure, FrequencyFromZeroCrossings)
{
    for (double hz : { 55.0, 440.0, 3000.0 })
        EXPECT_NEAR (Measure::frequencyOverCycles (sine (hz, 48000.0, 48000), 100, 5, 48000.0), hz, hz * 0.01) << hz;

    EXPECT_EQ (Measure::zeroCrossings (sine (100.0, 48000.0, 48000), 0, 48000).size(), 200u);
    EXPECT_EQ (Measure::frequencyOverCycles (Measure::Signal (1000, 0.0f), 0, 1, 48000.0), 0.0);
}

TEST (Measure, FirstAndLastAboveAThreshold)
{
    Measure::Signal s (1000, 0.0f);
    s[120] = 0.2f;
    s[640] = -0.3f;
    EXPECT_EQ (Measure::firstAbove (s, 0.1f), 120u);
    EXPECT_EQ (Measure::firstAbove (s, 0.1f, 121), 640u);
    EXPECT_EQ (Measure::lastAbove (s, 0.1f), 640u);
    EXPECT_EQ (Measure::firstAbove (s, 0.5f), SIZE_MAX);
    EXPECT_EQ (Measure::lastAbove (s, 0.5f), SIZE_MAX);

    // Onsets: hits 520 samples apart are two with a gap of 500, one with a
    // gap of 600; a hit at the very start counts.
    s[0] = 0.2f;
    EXPECT_EQ (Measure::onsets (s, 0.1f, 100), (std::vector<int> { 0, 120, 640 }));
    EXPECT_EQ (Measure::onsets (s, 0.1f, 500), (std::vector<int> { 0, 640 }));
    EXPECT_EQ (Measure::onsets (s, 0.1f, 600), (std::vector<int> { 0 }));
}

TEST (Measure, ClicksAreCutsAndJumpsNotDecaysOrBrightSound)
{
    // A decaying 200 Hz tone, and the same tone cut dead half-way: the cut
    // is one click, where it falls; the clean decay, loud or faint, none.
    auto tone = sine (200.0, 48000.0, 24000, 0.6f);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] *= (float) std::exp (-(double) i / 6000.0);
    EXPECT_TRUE (Measure::clicks (tone).empty());

    auto cut = tone;
    std::fill (cut.begin() + 9001, cut.end(), 0.0f);
    const auto found = Measure::clicks (cut);
    ASSERT_FALSE (found.empty());
    EXPECT_LE (found.front() - 9001, 2u);
    EXPECT_LE (found.back() - 9001, 12u);

    // A bright (8 kHz) tone, whose samples swing far from one to the next,
    // is no click; a jump in a 2 kHz tone is one.
    EXPECT_TRUE (Measure::clicks (sine (8000.0, 48000.0, 4800, 0.3f)).empty());
    auto jump = sine (2000.0, 48000.0, 4800, 0.1f);
    EXPECT_TRUE (Measure::clicks (jump).empty());
    for (size_t i = 2400; i < jump.size(); ++i)
        jump[i] += 0.3f;
    ASSERT_FALSE (Measure::clicks (jump).empty());
    EXPECT_EQ (Measure::clicks (jump).front(), 2400u);

    // Steps below the floor (-60 dB) are not clicks: a voice that sleeps
    // drops what is left of it below -120 dBFS. Sound out of digital
    // silence is one.
    auto faint = tone;
    for (auto& x : faint)
        x *= 1.0e-4f;
    std::fill (faint.begin() + 9001, faint.end(), 0.0f);
    EXPECT_TRUE (Measure::clicks (faint).empty());

    Measure::Signal burst (4800, 0.0f);
    burst[3000] = 0.01f;
    EXPECT_EQ (Measure::clicks (burst), std::vector<size_t> { 3000 });
}

TEST (Measure, BandSharesAndCentroidOfKnownSines)
{
    // One sine puts (nearly) all its power in a band around it, none far away.
    for (double hz : { 60.0, 1000.0, 9000.0 })
    {
        SCOPED_TRACE (hz);
        const auto power = Measure::powerSpectrum (sine (hz, 48000.0, 8192), 0, 13);
        EXPECT_GT (Measure::bandShare (power, 48000.0, hz * 0.8, hz * 1.25), 0.999);
        EXPECT_LT (Measure::bandShare (power, 48000.0, hz * 2.0, 24000.0), 1.0e-4);
        EXPECT_NEAR (Measure::spectralCentroid (power, 48000.0), hz, hz * 0.02);
    }

    // Two sines share the power as the squares of their amplitudes: 0.8 and
    // 0.2 give 16/17 below 1 kHz. The centroid lies between them by power.
    auto mix = sine (100.0, 48000.0, 16384, 0.8f);
    const auto high = sine (5000.0, 48000.0, 16384, 0.2f);
    for (size_t i = 0; i < mix.size(); ++i)
        mix[i] += high[i];
    const auto power = Measure::powerSpectrum (mix, 0, 14);
    EXPECT_NEAR (Measure::bandShare (power, 48000.0, 0.0, 1000.0), 16.0 / 17.0, 0.002);
    EXPECT_NEAR (Measure::bandShare (power, 48000.0, 1000.0, 24000.0), 1.0 / 17.0, 0.002);
    EXPECT_NEAR (Measure::spectralCentroid (power, 48000.0), (16.0 * 100.0 + 5000.0) / 17.0, 10.0);

    // Under Blackman-Harris a tone between two bins leaves under 1e-9 of its
    // power more than 8 bins away; under Hann, over 1e-7.
    const auto tone = sine (1000.3, 48000.0, 8192);
    for (const auto& [window, below, above] : { std::tuple { Measure::Window::blackmanHarris, 0.0, 1.0e-9 }, std::tuple { Measure::Window::hann, 1.0e-7, 1.0 } })
    {
        const auto p = Measure::powerSpectrum (tone, 0, 13, window);
        const auto total = std::accumulate (p.begin(), p.end(), 0.0);
        const auto centre = (size_t) std::lround (1000.3 / (48000.0 / 8192.0));
        double far = 0.0;
        for (size_t k = 0; k < p.size(); ++k)
            if (k + 8 < centre || k > centre + 8)
                far += p[k];
        EXPECT_GT (far / total, below);
        EXPECT_LT (far / total, above);
    }

    // Silence has no share anywhere; a window past the end is zero-padded.
    EXPECT_EQ (Measure::bandShare (Measure::powerSpectrum (Measure::Signal (100, 0.0f), 0, 10), 48000.0, 0.0, 24000.0), 0.0);
    EXPECT_EQ (Measure::bandShare (Measure::powerSpectrum (mix, mix.size() + 5, 10), 48000.0, 0.0, 24000.0), 0.0);
}
