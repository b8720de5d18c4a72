// Cost per sample of the sound sources: a carrier with two modulators, and a
// DrumOscillator rendering a 512-sample stereo block.
#include <benchmark/benchmark.h>

#include "QuietConsole.h"
#include "Util/DrumOscillator.h"

namespace
{
    // Hands back a raw pointer that the caller must own: one benchmark wraps it in a unique_ptr,
    // the other passes it to the DrumOscillator's constructor.
    FMOperator* carrierWithTwoModulators()
    {
        auto* carrier = new FMOperator (1.0f, 1.0f, Sine);
        carrier->addModulator (new FMOperator (2.0f, 0.5f, Sine));
        carrier->addModulator (new FMOperator (1.0f, 0.01f, Noise));
        carrier->setFrequency (55.0f);
        return carrier;
    }

    void carrierNextSample (benchmark::State& state)
    {
        QuietConsole quiet;
        std::unique_ptr<FMOperator> carrier (carrierWithTwoModulators());
        juce::dsp::ProcessSpec spec { 48000.0, 512, 2 };
        carrier->prepare (spec);

        for (auto _ : state)
            benchmark::DoNotOptimize (carrier->nextSample (0.8f));

        // One item is one sample here, so the reported item rate reads as samples per second.
        state.SetItemsProcessed (state.iterations());
    }

    void drumOscillatorStereoBlock (benchmark::State& state)
    {
        QuietConsole quiet;
        DrumOscillator oscillator (carrierWithTwoModulators(), new FMOperator (1.0f, 0.05f, Noise));
        juce::dsp::ProcessSpec spec { 48000.0, 512, 2 };
        oscillator.prepare (spec);
        oscillator.setFrequency (55.0f);
        oscillator.setDecay (1.0f);

        juce::AudioBuffer<float> buffer (2, 512);
        juce::dsp::AudioBlock<float> block (buffer);
        int blocks = 0;

        for (auto _ : state)
        {
            // A hit falls on blocks 0, 80, 160 and so on: 80 * 512 = 40960 samples, about 0.85 s
            // at 48 kHz, which is shorter than the decay of 1.0 set above.
            if (blocks++ % 80 == 0) // a new hit before the envelope runs out
                oscillator.noteOn();
            oscillator.process (juce::dsp::ProcessContextReplacing<float> (block));
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
            // Together with the escaped pointer, this makes the compiler treat the buffer's
            // contents as read, so the rendering cannot be dropped as unused work.
            benchmark::ClobberMemory();
        }

        state.SetItemsProcessed (state.iterations() * 512); // items: sample frames
    }
} // namespace

BENCHMARK (carrierNextSample);
BENCHMARK (drumOscillatorStereoBlock);
BENCHMARK_MAIN();
