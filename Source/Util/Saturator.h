#pragma once

#include <juce_dsp/juce_dsp.h>

// tanh saturation blended with the dry signal by a balanced mixer: x at wet
// proportion 0, x + tanh(x) at 0.5, tanh(x) at 1. The mixer is never reset,
// so a new proportion arrives through its own 0.05 s gain ramp.
class Saturator
{
public:
    Saturator() = default;

    void prepare (juce::dsp::ProcessSpec& spec);
    void setSaturationLevel (float level) { mixer.setWetMixProportion (level); } // 0..1

    // Takes the last level set at once, with no ramp (after a prepare).
    void reset() noexcept { mixer.reset(); }

    // In place. Audio thread: allocates nothing.
    template <typename ProcessContext>
    void process (const ProcessContext& context) noexcept
    {
        mixer.pushDrySamples (context.getInputBlock());
        waveShaper.process (context);
        mixer.mixWetSamples (context.getOutputBlock());
    }

private:
    static float curve (float x) noexcept { return std::tanh (x); }

    juce::dsp::WaveShaper<float, float (*) (float)> waveShaper { curve };
    juce::dsp::DryWetMixer<float> mixer;
};
