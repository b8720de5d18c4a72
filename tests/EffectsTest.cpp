// Guards the effects over the drums: the multi-stage echo's impulse response,
// the saturator's curve and its gain ramp, and the global chain's settings,
// including a host that prepares again at another rate, block size or width.
#include <gtest/gtest.h>

#include "RenderHelpers.h"
#include "Util/Delay.h"
#include "Util/Saturator.h"

using RenderHelpers::setParameter;

namespace
{
    using Signal = std::vector<float>;

    Signal impulse (int length, int at = 0)
    {
        Signal s ((size_t) length, 0.0f);
        s[(size_t) at] = 1.0f;
        return s;
    }

    // Runs a mono signal through a stage in blocks of blockSize samples.
    template <typename Stage>
    Signal run (Stage& stage, Signal input, int blockSize)
    {
        for (size_t start = 0; start < input.size(); start += (size_t) blockSize)
        {
            const auto count = std::min ((size_t) blockSize, input.size() - start);
            float* channels[] = { input.data() + start };
            juce::dsp::AudioBlock<float> block (channels, 1, count);
            stage.process (juce::dsp::ProcessContextReplacing<float> (block));
        }
        return input;
    }

    Delay preparedDelay (float delaySamples, float level, int count, int blockSize = 512)
    {
        Delay delay;
        juce::dsp::ProcessSpec spec { 48000.0, (juce::uint32) blockSize, 1 };
        delay.prepare (spec);
        delay.setDelay (delaySamples);
        delay.setDelayLevel (level);
        delay.setFeedback (count);
        return delay;
    }

    // Every sample equal to the expected one, except at the listed positions.
    void expectImpulseResponse (const Signal& out, std::map<size_t, float> expected)
    {
        for (size_t i = 0; i < out.size(); ++i)
        {
            const auto want = expected.count (i) ? expected[i] : 0.0f;
            ASSERT_NEAR (out[i], want, 1.0e-6f) << "sample " << i;
        }
    }

    size_t peakIndex (const Signal& s, size_t from, size_t to)
    {
        size_t best = from;
        for (size_t i = from; i < to && i < s.size(); ++i)
            if (std::abs (s[i]) > std::abs (s[best]))
                best = i;
        return best;
    }
} // namespace

TEST (Delay, OneStageAddsACopyAtTwiceTheLevel)
{
    auto delay = preparedDelay (100.0f, 0.25f, 1);
    expectImpulseResponse (run (delay, impulse (1000), 512), { { 0, 1.0f }, { 100, 0.5f } });
}

TEST (Delay, TwoStagesBuildTheSecondEchoFromTheFirst)
{
    // x(t) + 3L x(t - d) + 2L^2 x(t - 2d) for L = 0.25
    auto delay = preparedDelay (100.0f, 0.25f, 2);
    expectImpulseResponse (run (delay, impulse (1000), 64), { { 0, 1.0f }, { 100, 0.75f }, { 200, 0.125f } });
}

TEST (Delay, LevelZeroPassesThroughAndLevelOneLeavesOnlyTheEcho)
{
    juce::Random random (7);
    Signal noise (3000);
    for (auto& s : noise)
        s = random.nextFloat() * 2.0f - 1.0f;

    for (int count : { 1, 4, 10 })
    {
        auto delay = preparedDelay (333.5f, 0.0f, count);
        const auto out = run (delay, noise, 256);
        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_EQ (out[i], noise[i]) << "count " << count << ", sample " << i;
    }

    auto delay = preparedDelay (100.0f, 1.0f, 1);
    expectImpulseResponse (run (delay, impulse (1000), 512), { { 100, 1.0f } });
}

TEST (Delay, CountIsLimitedToOneToTen)
{
    // At level 0.05 every stage's wet proportion is under 0.5, so an impulse
    // through n stages leaves an echo at n delays and none beyond.
    struct Case
    {
        int count;
        int stagesRun;
    };

    for (const auto& c : { Case { -3, 1 }, Case { 0, 1 }, Case { 1, 1 }, Case { 3, 3 }, Case { 10, 10 }, Case { 25, 10 } })
    {
        SCOPED_TRACE (c.count);
        auto delay = preparedDelay (50.0f, 0.05f, c.count);
        const auto out = run (delay, impulse (800), 512);
        EXPECT_GT (std::abs (out[(size_t) c.stagesRun * 50]), 0.0f);
        EXPECT_EQ (out[(size_t) (c.stagesRun + 1) * 50], 0.0f);
    }
}

TEST (Delay, ZeroDelayAddsTheSignalToItself)
{
    auto delay = preparedDelay (0.0f, 0.25f, 1);
    const auto out = run (delay, Signal (10, 0.5f), 512);
    for (auto s : out)
        EXPECT_FLOAT_EQ (s, 0.75f);
}

TEST (Delay, EchoesCrossBlockBoundariesAndStagesKeepTheirContentWhenIdle)
{
    auto delay = preparedDelay (100.0f, 0.25f, 1, 17);
    expectImpulseResponse (run (delay, impulse (500, 30), 17), { { 30, 1.0f }, { 130, 0.5f } });

    // Stage 1 last ran never; raising the count now starts it from silence,
    // and stage 0's line still holds the impulse it saw.
    auto second = preparedDelay (100.0f, 0.25f, 1);
    run (second, impulse (50, 10), 512);
    second.setFeedback (2);
    const auto out = run (second, Signal (300, 0.0f), 512);
    EXPECT_NEAR (out[60], 0.5f, 1.0e-6f);    // stage 0's echo of the earlier impulse
    EXPECT_NEAR (out[160], 0.125f, 1.0e-6f); // and stage 1's echo of that
}

TEST (Saturator, CurveAtWetProportions)
{
    juce::dsp::ProcessSpec spec { 48000.0, 512, 1 };

    struct Case
    {
        float wet;
        float input;
        float expected;
    };

    // Balanced mixing: wet proportion w gives x * min(1, 2 - 2w) + tanh(x) * min(1, 2w).
    for (const auto& c : { Case { 1.0f, 3.0f, 0.99505475f }, Case { 1.0f, -0.1f, -0.09966799f },
                           Case { 0.5f, 1.0f, 1.76159416f }, Case { 0.0f, 0.7f, 0.7f },
                           Case { 0.25f, 2.0f, 2.48201379f } })
    {
        SCOPED_TRACE (testing::Message() << "wet " << c.wet << ", x " << c.input);
        Saturator saturator;
        saturator.prepare (spec);
        saturator.setSaturationLevel (c.wet);
        run (saturator, Signal (4800, 0.0f), 512); // let the mixer's 0.05 s ramp settle

        const auto out = run (saturator, Signal (64, c.input), 64);
        for (auto s : out)
            ASSERT_NEAR (s, c.expected, 1.0e-6f);
    }
}

TEST (Saturator, NewLevelArrivesOverAbout50Milliseconds)
{
    juce::dsp::ProcessSpec spec { 48000.0, 256, 1 };
    Saturator saturator;
    saturator.prepare (spec);
    saturator.setSaturationLevel (0.0f);
    run (saturator, Signal (4800, 0.0f), 256);

    saturator.setSaturationLevel (1.0f);
    const auto out = run (saturator, Signal (4800, 2.0f), 256);

    EXPECT_GT (out[0], 1.95f);            // still almost dry at the block boundary
    EXPECT_GT (out[1200], 0.964f + 0.1f); // half way through the ramp to tanh(2) = 0.964
    EXPECT_LT (out[1200], 1.9f);
    EXPECT_NEAR (out[2500], 0.96402758f, 1.0e-5f); // arrived after 0.05 s
    for (size_t i = 1; i < 2400; ++i)
        ASSERT_LE (out[i], out[i - 1] + 1.0e-6f) << "sample " << i;
}

class GlobalEffectsTest : public ::testing::Test
{
protected:
    TamborixAudioProcessor processor; // holds the parameter tree
    GlobalEffectsParameters parameters { processor.getApvts() };
    GlobalEffects effects { parameters };

    void prepare (double sampleRate, int blockSize, int channels)
    {
        juce::dsp::ProcessSpec spec { sampleRate, (juce::uint32) blockSize, (juce::uint32) channels };
        effects.prepare (spec);
    }

    // Distance from the direct impulse to its echo, measured from the output.
    // A second of silence first clears the delay lines of earlier signals and
    // lets the filter's cutoff glide (from JUCE's 200 Hz) settle after a prepare.
    size_t echoDistance (int blockSize, size_t length, double sampleRate)
    {
        run (effects, Signal ((size_t) sampleRate + 1000, 0.0f), blockSize);
        const auto out = run (effects, impulse ((int) length, 10), blockSize);
        const auto direct = peakIndex (out, 0, 200);
        return peakIndex (out, direct + 200, out.size()) - direct;
    }
};

TEST_F (GlobalEffectsTest, AtDefaultsOnlyThe20kHzLowPassActs)
{
    prepare (48000.0, 512, 1);

    juce::dsp::LadderFilter<float> reference;
    juce::dsp::ProcessSpec spec { 48000.0, 512, 1 };
    reference.prepare (spec);
    reference.setMode (juce::dsp::LadderFilterMode::LPF24);
    reference.setDrive (1.0f);
    reference.setResonance (0.0f);
    reference.setCutoffFrequencyHz (20000.0f);

    juce::Random random (3);
    Signal noise (48000);
    for (auto& s : noise)
        s = (random.nextFloat() * 2.0f - 1.0f) * 0.5f;

    const auto out = run (effects, noise, 512);
    const auto expected = run (reference, noise, 512);

    // Once the saturator's mix has settled (0.05 s), the outputs agree.
    for (size_t i = 4800; i < out.size(); ++i)
        ASSERT_NEAR (out[i], expected[i], 1.0e-5f) << "sample " << i;
}

TEST_F (GlobalEffectsTest, DelayParameterSetsTheEchoInSamplesOfThePreparedRate)
{
    setParameter (processor, "GLOBAL_DELAY_LEVEL", 0.25f);

    prepare (44100.0, 512, 1);
    setParameter (processor, "GLOBAL_DELAY", 0.5f);
    EXPECT_EQ (echoDistance (512, 30000, 44100.0), 22050u);
    setParameter (processor, "GLOBAL_DELAY", 1.0f);
    EXPECT_EQ (echoDistance (512, 50000, 44100.0), 44100u);

    // Feedback 0 runs one stage, as 1 does.
    setParameter (processor, "GLOBAL_DELAY", 0.1f);
    setParameter (processor, "GLOBAL_DELAY_FEEDBACK", 0.0f);
    const auto zero = run (effects, impulse (20000, 5), 512);
    setParameter (processor, "GLOBAL_DELAY_FEEDBACK", 1.0f);
    const auto one = run (effects, impulse (20000, 5), 512);
    EXPECT_EQ (peakIndex (zero, 1000, 20000), peakIndex (one, 1000, 20000));
    EXPECT_LT (std::abs (zero[5 + 2 * 4410 + 2]), 1.0e-3f);
}

TEST_F (GlobalEffectsTest, PreparingAtAnotherRateRetunesTheChain)
{
    setParameter (processor, "GLOBAL_DELAY_LEVEL", 0.25f);
    setParameter (processor, "GLOBAL_DELAY", 0.5f);

    prepare (44100.0, 512, 1);
    EXPECT_EQ (echoDistance (512, 30000, 44100.0), 22050u);

    prepare (48000.0, 512, 1);
    EXPECT_EQ (echoDistance (512, 30000, 48000.0), 24000u);
}

TEST_F (GlobalEffectsTest, PreparingWithTheSameSpecKeepsTheEchoRunning)
{
    setParameter (processor, "GLOBAL_DELAY_LEVEL", 0.25f);
    setParameter (processor, "GLOBAL_DELAY", 0.01f); // 441 samples

    // Two chains on one input; only the first is prepared again mid-way with
    // the same spec. Its echo and filter state carry on: the outputs agree.
    GlobalEffects uninterrupted { parameters };
    juce::dsp::ProcessSpec spec { 44100.0, 256, 1 };
    uninterrupted.prepare (spec);
    prepare (44100.0, 256, 1);

    const auto input = impulse (300, 0);
    const auto silence = Signal (600, 0.0f);
    run (effects, Signal (4410, 0.0f), 256); // the filter's cutoff glide settles
    run (uninterrupted, Signal (4410, 0.0f), 256);
    run (effects, input, 256);
    run (uninterrupted, input, 256);

    prepare (44100.0, 256, 1);

    const auto tail = run (effects, silence, 256);
    EXPECT_EQ (tail, run (uninterrupted, silence, 256));
    EXPECT_GT (std::abs (tail[peakIndex (tail, 100, 200)]), 0.1f); // the echo is there
}

TEST_F (GlobalEffectsTest, PreparingWithLargerBlocksAndMoreChannelsTakesThem)
{
    setParameter (processor, "GLOBAL_DELAY_LEVEL", 0.5f);
    setParameter (processor, "GLOBAL_DELAY", 0.2f);
    setParameter (processor, "GLOBAL_DELAY_FEEDBACK", 10.0f);
    setParameter (processor, "GLOBAL_SATURATION_LEVEL", 0.5f);

    prepare (44100.0, 64, 1);
    run (effects, impulse (640), 64);

    prepare (44100.0, 2048, 2);
    juce::AudioBuffer<float> buffer (2, 2048);
    for (int round = 0; round < 10; ++round)
    {
        buffer.clear();
        buffer.setSample (0, 0, 1.0f);
        buffer.setSample (1, 5, -1.0f);
        juce::dsp::AudioBlock<float> block (buffer);
        effects.process (juce::dsp::ProcessContextReplacing<float> (block));

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < 2048; ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (channel, i)));
    }
    EXPECT_GT (buffer.getMagnitude (1, 0, 2048), 0.0f);
}
