#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <vector>

// The snare's and the wood block's room: JUCE's Reverb (Freeverb's eight
// combs and four all-passes a channel, the right channel's tuned 23 samples
// longer), computed the same way sample for sample, so it sounds exactly as
// juce::Reverb and juce::dsp::Reverb do. It costs less: a buffer's position
// wraps by a comparison where JUCE's divides, twenty-four times a stereo
// sample. Its settings are JUCE's Reverb::Parameters.
class Room
{
public:
    using Parameters = juce::Reverb::Parameters;

    Room();

    // As juce::Reverb::setParameters: new gains and damping glide over 10 ms.
    void setParameters (const Parameters& newParameters) noexcept;

    // As juce::Reverb::setSampleRate: sizes the buffers for the rate
    // (allocating only when a size changes), empties them, and sets every
    // gain to its target without a glide.
    void setSampleRate (double sampleRate);

    // Empties the buffers; the gains stay where they are.
    void reset() noexcept;

    void processStereo (float* left, float* right, int numSamples) noexcept;
    void processMono (float* samples, int numSamples) noexcept;

    // As juce::dsp::Reverb::process in place: one channel or two.
    void process (const juce::dsp::AudioBlock<float>& block) noexcept;

private:
    // A ring buffer whose position advances by one each sample.
    struct Line
    {
        std::vector<float> buffer;
        int index = 0;

        void setSize (int size); // allocates when the size changes; reset empties it
        float read() const noexcept { return buffer[(size_t) index]; }
        void writeAndAdvance (float value) noexcept
        {
            buffer[(size_t) index] = value;
            if (++index == (int) buffer.size())
                index = 0;
        }
    };

    struct Comb
    {
        Line line;
        float last = 0.0f;

        float process (float input, float damp, float feedbackLevel) noexcept
        {
            const float output = line.read();
            last = (output * (1.0f - damp)) + (last * damp);
            JUCE_UNDENORMALISE (last);

            float temp = input + (last * feedbackLevel);
            JUCE_UNDENORMALISE (temp);
            line.writeAndAdvance (temp);
            return output;
        }
    };

    struct AllPass
    {
        Line line;

        float process (float input) noexcept
        {
            const float bufferedValue = line.read();
            float temp = input + (bufferedValue * 0.5f);
            JUCE_UNDENORMALISE (temp);
            line.writeAndAdvance (temp);
            return bufferedValue - input;
        }
    };

    static constexpr size_t numCombs = 8, numAllPasses = 4;

    float gain = 0.015f;
    std::array<std::array<Comb, numCombs>, 2> combs;
    std::array<std::array<AllPass, numAllPasses>, 2> allPasses;
    juce::SmoothedValue<float> damping, feedback, dryGain, wetGain1, wetGain2;
};
