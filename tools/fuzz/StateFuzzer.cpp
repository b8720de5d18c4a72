// libFuzzer target: any bytes a host or a damaged project may hand to
// setStateInformation, followed by a short render of every drum. A crash,
// a sanitizer report or a non-finite sample is a finding.
#include "PluginProcessor.h"

#include <cstdlib>
#include <iostream>
#include <sstream>

namespace
{
    std::ostringstream quiet; // FMSignal's trace lines
}

extern "C" int LLVMFuzzerInitialize (int*, char***);
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

// JUCE is set up once and shut down when the fuzzer leaves through exit().
// A first processor starts JUCE's timer thread before the shutdown is
// registered, so that the shutdown runs before JUCE's leak counters check
// for leftovers (they would report the thread and abort).
extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    std::cout.rdbuf (quiet.rdbuf());
    juce::initialiseJuce_GUI();
    std::make_unique<TamborixAudioProcessor>().reset();
    std::atexit ([]
                 {
                     juce::shutdownJuce_GUI();
                 });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    quiet.str ({});

    TamborixAudioProcessor processor;
    processor.setStateInformation (data, (int) std::min (size, (size_t) std::numeric_limits<int>::max()));

    // The lowest supported rate keeps the echo lines, and each run, small.
    processor.setRateAndBufferSizeDetails (22050.0, 256);
    processor.prepareToPlay (22050.0, 256);

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    for (int block = 0; block < 8; ++block)
    {
        midi.clear();
        // Every drum hit, on whatever keys the state gave it, and a drum
        // without a key (a later drum in an old state) from its trigger.
        if (block == 0)
            for (size_t slot = 0; slot < PlayerSetup::numKeys; ++slot)
            {
                if (const auto key = processor.getSetup().getKey (slot); key >= 0)
                    midi.addEvent (juce::MidiMessage::noteOn (1, key, 1.0f), (int) slot * 20);
                else
                    processor.trigger (slot, 1.0f);
            }

        processor.processBlock (buffer, midi);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 256; ++i)
                if (! std::isfinite (buffer.getSample (c, i)))
                    std::abort();
    }
    return 0;
}
