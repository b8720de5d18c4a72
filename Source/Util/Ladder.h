#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <vector>

// The drums' and the global chain's ladder filter: JUCE's LadderFilter (a
// Moog-style four-pole ladder with tanh saturation, cutoff and resonance
// gliding over 50 ms), computed the same way sample for sample, so it sounds
// exactly as juce::dsp::LadderFilter<float> does after the same calls. It
// costs less: a block runs in one loop with the filter's state in local
// variables and its saturation table inline, where JUCE calls a function
// that loads and stores it for every sample of every channel, and settings
// that are not gliding are read once a block.
class Ladder
{
public:
    using Mode = juce::dsp::LadderFilterMode;

    Ladder();

    void setEnabled (bool isEnabled) noexcept { enabled = isEnabled; }
    void setMode (Mode newMode) noexcept;
    void setCutoffFrequencyHz (float newCutoff) noexcept;
    void setResonance (float newResonance) noexcept;
    void setDrive (float newDrive) noexcept;

    // For this rate and this many channels; allocates.
    void prepare (const juce::dsp::ProcessSpec& spec);

    // Silence in every channel, and every glide at its end.
    void reset() noexcept;

    template <typename ProcessContext>
    void process (const ProcessContext& context) noexcept
    {
        const auto& inputBlock = context.getInputBlock();
        auto& outputBlock = context.getOutputBlock();
        const auto numChannels = outputBlock.getNumChannels();
        const auto numSamples = outputBlock.getNumSamples();
        jassert (numChannels <= state.size());

        if (! enabled || context.isBypassed)
        {
            outputBlock.copyFrom (inputBlock);
            return;
        }

        if (numChannels == 1)
            run<1> (inputBlock, outputBlock, numSamples);
        else if (numChannels == 2)
            run<2> (inputBlock, outputBlock, numSamples);
        else
            for (size_t n = 0; n < numSamples; ++n)
            {
                updateSmoothers();
                for (size_t channel = 0; channel < numChannels; ++channel)
                    outputBlock.getChannelPointer (channel)[n] = processSample (inputBlock.getChannelPointer (channel)[n], state[channel]);
            }
    }

private:
    using State = std::array<float, 5>;

    void setSampleRate (float newValue) noexcept;
    void updateCutoffFreq() noexcept { cutoffTransformSmoother.setTargetValue (std::exp (cutoffFreqHz * cutoffFreqScaler)); }
    void updateResonance() noexcept { scaledResonanceSmoother.setTargetValue (juce::jmap (resonance, 0.1f, 1.0f)); }

    void updateSmoothers() noexcept
    {
        cutoffTransformValue = cutoffTransformSmoother.getNextValue();
        scaledResonanceValue = scaledResonanceSmoother.getNextValue();
    }

    // One sample through one channel's ladder: JUCE's arithmetic, in its
    // order.
    float processSample (float inputValue, State& s) const noexcept
    {
        const auto a1 = cutoffTransformValue;
        const auto g = a1 * -1.0f + 1.0f;
        const auto b0 = g * 0.76923076923f;
        const auto b1 = g * 0.23076923076f;

        const auto dx = gain * saturation.processSample (drive * inputValue);
        const auto a = dx + scaledResonanceValue * -4.0f * (gain2 * saturation.processSample (drive2 * s[4]) - dx * comp);

        const auto b = b1 * s[0] + a1 * s[1] + b0 * a;
        const auto c = b1 * s[1] + a1 * s[2] + b0 * b;
        const auto d = b1 * s[2] + a1 * s[3] + b0 * c;
        const auto e = b1 * s[3] + a1 * s[4] + b0 * d;

        s[0] = a;
        s[1] = b;
        s[2] = c;
        s[3] = d;
        s[4] = e;

        return a * A[0] + b * A[1] + c * A[2] + d * A[3] + e * A[4];
    }

    // A block on one or two channels, their states in local variables.
    template <size_t channels, typename In, typename Out>
    void run (const In& inputBlock, Out& outputBlock, size_t numSamples) noexcept
    {
        std::array<State, channels> local;
        std::array<const float*, channels> in;
        std::array<float*, channels> out;
        for (size_t channel = 0; channel < channels; ++channel)
        {
            local[channel] = state[channel];
            in[channel] = inputBlock.getChannelPointer (channel);
            out[channel] = outputBlock.getChannelPointer (channel);
        }

        const auto gliding = cutoffTransformSmoother.isSmoothing() || scaledResonanceSmoother.isSmoothing();
        if (! gliding)
            updateSmoothers(); // both at their targets: the same values for every sample

        for (size_t n = 0; n < numSamples; ++n)
        {
            if (gliding)
                updateSmoothers();
            for (size_t channel = 0; channel < channels; ++channel)
                out[channel][n] = processSample (in[channel][n], local[channel]);
        }

        for (size_t channel = 0; channel < channels; ++channel)
            state[channel] = local[channel];
    }

    float drive = 1.2f, drive2 = 0.0f, gain = 0.0f, gain2 = 0.0f, comp = 0.0f;
    std::vector<State> state;
    State A {};
    juce::SmoothedValue<float> cutoffTransformSmoother, scaledResonanceSmoother;
    float cutoffTransformValue = 0.0f, scaledResonanceValue = 0.0f;
    juce::dsp::LookupTableTransform<float> saturation { [] (float x)
                                                        {
                                                            return std::tanh (x);
                                                        },
                                                        -5.0f, 5.0f, 128 };
    float cutoffFreqHz = 200.0f;
    float resonance = 0.0f;
    float cutoffFreqScaler = 0.0f;
    Mode mode = Mode::LPF24;
    bool enabled = true;
};
