// Guards the real-time rule on the audio paths: once prepared, rendering a
// drum tone and running the effects allocate nothing.
#include <gtest/gtest.h>

#include "AllocationCounter.h"
#include "PluginProcessor.h"
#include "Util/DrumOscillator.h"

#include <sstream>

TEST (Realtime, SoundSourcesAndEffectsAllocateNothingOncePrepared)
{
    std::ostringstream quiet;
    auto* previous = std::cout.rdbuf (quiet.rdbuf());
    {
        juce::dsp::ProcessSpec spec { 48000.0, 512, 2 };
        juce::AudioBuffer<float> buffer (2, 512);
        juce::dsp::AudioBlock<float> block (buffer);
        juce::dsp::ProcessContextReplacing<float> context (block);

        auto* tone = new FMOperator (1.0f, 1.0f, Sine);
        tone->addModulator (new FMOperator (2.0f, 0.5f, Sine));
        tone->addModulator (new FMOperator (1.0f, 0.01f, Noise));
        DrumOscillator oscillator (tone, new FMOperator (1.0f, 0.1f, Noise));
        oscillator.prepare (spec);

        TamborixAudioProcessor processor;
        // Values are normalised from 0 to 1, so 0.6 sets each parameter 60% of the way along its
        // normalised range.
        for (const auto* id : { "GLOBAL_DELAY", "GLOBAL_DELAY_LEVEL", "GLOBAL_SATURATION_LEVEL", "GLOBAL_RES" })
            processor.getApvts().getParameter (id)->setValueNotifyingHost (0.6f);
        processor.getApvts().getParameter ("GLOBAL_DELAY_FEEDBACK")->setValueNotifyingHost (1.0f);
        GlobalEffectsParameters parameters (processor.getApvts());
        GlobalEffects effects (parameters);
        effects.prepare (spec);

        // Created only after the setup above, which allocates freely with new and the buffer.
        ScopedAllocationCounter allocations;
        // 50 blocks of 512 samples make 25,600, about 0.53 s at 48 kHz. Each pass starts a new
        // note, so triggering is measured as well as rendering.
        for (int i = 0; i < 50; ++i)
        {
            oscillator.setFrequency (55.0f);
            oscillator.setVelocity (0.9f);
            oscillator.noteOn();
            oscillator.process (context);
            effects.process (context);
        }
        // EXPECT rather than ASSERT: a failed ASSERT would return before std::cout gets its own
        // buffer back.
        EXPECT_EQ (allocations.count(), 0u);
    }
    // Runs after the inner block, so output from its destructors is captured too, and before quiet
    // is destroyed, which would leave std::cout with a dangling buffer.
    std::cout.rdbuf (previous);
}
