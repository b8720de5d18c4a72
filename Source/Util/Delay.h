#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <vector>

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
            delayLines[i].process (context.getOutputBlock());
            mixers[i].mixWetSamples (context.getOutputBlock());
        }
    }

private:
    // One stage's delay line: JUCE's DelayLine with linear interpolation,
    // computed the same way sample for sample (the same buffer, positions
    // and interpolation, so the same echoes), but with its positions wrapped
    // by a comparison where JUCE divides, twice a sample, and a block run in
    // one loop. It takes a block of fewer channels than it was prepared for
    // too (a drum ready for its own stereo bus that plays in a mono mix).
    class Line
    {
    public:
        void prepare (const juce::dsp::ProcessSpec& spec);
        void setMaximumDelayInSamples (int maxDelayInSamples); // clears the line
        void setDelay (float newDelayInSamples) noexcept;      // 0 .. the maximum
        void reset() noexcept;

        // In place: each sample goes in, and the delayed signal comes out.
        void process (const juce::dsp::AudioBlock<float>& block) noexcept
        {
            jassert (block.getNumChannels() <= buffers.size());
            for (size_t channel = 0; channel < block.getNumChannels(); ++channel)
            {
                auto* samples = block.getChannelPointer (channel);
                auto* buffer = buffers[channel].data();
                // The newest sample is written at position, which then steps
                // back; the delayed ones are read from delayInt samples on.
                auto position = positions[channel];
                for (size_t n = 0; n < block.getNumSamples(); ++n)
                {
                    buffer[position] = samples[n];

                    auto index1 = position + delayInt;
                    auto index2 = index1 + 1;
                    if (index2 >= totalSize)
                    {
                        index1 = index1 >= totalSize ? index1 - totalSize : index1;
                        index2 -= totalSize;
                    }
                    const auto value1 = buffer[index1];
                    const auto value2 = buffer[index2];
                    samples[n] = value1 + delayFrac * (value2 - value1);
                    position = position == 0 ? totalSize - 1 : position - 1;
                }
                positions[channel] = position;
            }
        }

    private:
        std::vector<std::vector<float>> buffers;
        std::vector<int> positions; // JUCE's read and write positions, which always agree
        int totalSize = 4;
        float delayFrac = 0.0f;
        int delayInt = 0;
    };

    std::array<Line, maxStages> delayLines;
    std::array<juce::dsp::DryWetMixer<float>, maxStages> mixers;
    int numStages = 1;
};
