#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>

// The echo: up to ten stages in series, each a linear-interpolating delay
// line and a balanced dry/wet mixer that blends what reaches the stage with
// its delayed copy. n stages give echoes at 1..n times the delay; the
// "feedback" count is the number of stages run. Stage i's wet proportion is
// level / (i + 1).
class Delay
{
public:
    static constexpr int maxStages = 10;

    // How long after its input stops the echo still sounds, in seconds: its
    // last stage's echo comes n delays later. 0 when no echo is heard.
    static double echoSpanSeconds (float delaySeconds, float level, int stages) noexcept
    {
        if (! (level > 0.0f && delaySeconds > 0.0f))
            return 0.0;
        return juce::jlimit (1, maxStages, stages) * (double) delaySeconds;
    }

    Delay() = default;

    // Reserves one second of samples per channel for every stage.
    void prepare (juce::dsp::ProcessSpec& spec);

    void setDelay (float delayInSamples); // 0 .. one second of samples
    void setDelayLevel (float level);     // 0..1
    void setFeedback (int count);         // stages to run, limited to 1..10

    // Empties every stage's delay line; the settings stay. Allocates nothing.
    void reset() noexcept;

    // In place. Stages beyond the count are not touched and keep what their
    // delay lines hold. Audio thread: allocates nothing.
    template <typename ProcessContext>
    void process (const ProcessContext& context) noexcept
    {
        for (size_t i = 0; i < static_cast<size_t> (numStages); ++i)
        {
            // Jump to the current proportions: a level set since the last
            // block applies from its first sample.
            mixers[i].reset();
            mixers[i].pushDrySamples (context.getInputBlock());
            runLine (delayLines[i], context.getOutputBlock());
            mixers[i].mixWetSamples (context.getOutputBlock());
        }
    }

private:
    // What DelayLine::process does in place, sample for sample, but for a
    // block of fewer channels than the line was prepared for too (a drum
    // ready for its own stereo bus that plays in a mono mix), which
    // DelayLine::process refuses.
    template <typename Line>
    static void runLine (Line& line, const juce::dsp::AudioBlock<float>& block) noexcept
    {
        for (size_t channel = 0; channel < block.getNumChannels(); ++channel)
        {
            auto* samples = block.getChannelPointer (channel);
            for (size_t n = 0; n < block.getNumSamples(); ++n)
            {
                line.pushSample ((int) channel, samples[n]);
                samples[n] = line.popSample ((int) channel);
            }
        }
    }

    std::array<juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Linear>, maxStages> delayLines;
    std::array<juce::dsp::DryWetMixer<float>, maxStages> mixers;
    int numStages = 1;
};
