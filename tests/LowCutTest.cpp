// Guards the kick's low cut: a 24 dB/octave high-pass whose -3 dB point is
// the frequency set, deep below it and flat above it at every rate; off, it
// leaves the kick exactly as it was; on, it takes the kick's sub-sonic
// energy out of the mix and out of the kick's own output alike.
#include <gtest/gtest.h>

#include "Measure.h"
#include "RenderHelpers.h"
#include "Util/LowCut.h"

#include <complex>

using namespace RenderHelpers;

namespace
{
    // |H(f)| in dB, from the impulse response (long enough to have died).
    struct Response
    {
        Response (double rate, float hz)
            : sampleRate (rate)
        {
            LowCut filter;
            filter.prepare (rate);
            filter.setFrequency (hz);
            impulse.assign ((size_t) (rate * 3.0), 0.0f);
            impulse[0] = 1.0f;
            filter.process (impulse.data(), (int) impulse.size());
        }

        double decibelsAt (double hz) const
        {
            std::complex<double> sum;
            const auto w = juce::MathConstants<double>::twoPi * hz / sampleRate;
            for (size_t n = 0; n < impulse.size(); ++n)
                sum += (double) impulse[n] * std::polar (1.0, -w * (double) n);
            return juce::Decibels::gainToDecibels (std::abs (sum), -200.0);
        }

        double sampleRate;
        std::vector<float> impulse;
    };
} // namespace

TEST (LowCut, MinusThreeDecibelsAtItsFrequencyDeepBelowAndFlatAbove)
{
    for (const auto rate : { 44100.0, 48000.0, 96000.0 })
        for (const auto hz : { 10.0f, 18.0f, 30.0f, 60.0f })
        {
            SCOPED_TRACE (juce::String (rate) + " Hz rate, cut at " + juce::String (hz) + " Hz");
            const Response response (rate, hz);

            // The -3 dB point, by bisection between an octave below and above.
            double low = hz / 2.0, high = hz * 2.0;
            for (int i = 0; i < 40; ++i)
            {
                const auto middle = std::sqrt (low * high);
                (response.decibelsAt (middle) < -3.0103 ? low : high) = middle;
            }
            EXPECT_NEAR (low / hz, 1.0, 0.05);

            EXPECT_LE (response.decibelsAt (hz / 4.0), -45.0) << "two octaves below";
            EXPECT_NEAR (response.decibelsAt (hz * 4.0), 0.0, 0.1) << "two octaves above";
            EXPECT_NEAR (response.decibelsAt (1000.0), 0.0, 0.01);
        }
}

// The kick alone, hit by the demo's kick pattern with a kit's deep kick: off
// is sample for sample the kick without the parameter touched; at 40 Hz the
// share of its energy below 20 Hz falls, in the mix and on its own output.
TEST (LowCut, OffChangesNothingAndOnTakesTheSubsonicOutOfTheMixAndTheKicksOwnOutput)
{
    const std::vector<Event> hits { noteOn (100, 36), noteOn (24000, 36), noteOn (48000, 36) };
    auto kickOnly = [&] (std::optional<float> cut, bool ownOutput)
    {
        auto processor = makeProcessor (3);
        setParameter (*processor, "KICK_NOTE", 24.0f);
        setParameter (*processor, "KICK_DECAY", 1.0f);
        if (cut)
            setParameter (*processor, "KICK_LOW_CUT", *cut);
        if (ownOutput)
        {
            auto layout = processor->getBusesLayout();
            layout.getChannelSet (false, TamborixAudioProcessor::busOfDrum (0)) = juce::AudioChannelSet::stereo();
            processor->setBusesLayout (layout);
            processor->getSetup().setOutput (0, PlayerSetup::Output::own);
        }
        const auto out = render (*processor, 48000.0, 512, 96000, hits);
        return out[ownOutput ? 2 : 0];
    };
    auto subShare = [] (const Measure::Signal& s)
    {
        return Measure::bandShare (Measure::powerSpectrum (s, 0, 17), 48000.0, 0.0, 20.0);
    };

    const auto untouched = kickOnly (std::nullopt, false);
    EXPECT_EQ (kickOnly (KickParameters::lowCutOff, false), untouched);

    for (const auto own : { false, true })
    {
        SCOPED_TRACE (own ? "own output" : "mix");
        const auto off = kickOnly (std::nullopt, own), on = kickOnly (40.0f, own);
        ASSERT_TRUE (Measure::allFinite (on));
        EXPECT_GT (subShare (off), 0.1) << "the fixture has sub-sonic energy to take";
        EXPECT_LT (subShare (on), subShare (off) * 0.1);
        EXPECT_GT (Measure::rms (on, 0, on.size()), 0.2 * Measure::rms (off, 0, off.size())) << "the kick is still there";
    }
}
