// Cost of the whole processor as a host drives it: one second of a busy
// pattern (each drum on every 16th note at 120 bpm), stereo, 48 kHz,
// 512-sample blocks.
#include <benchmark/benchmark.h>

#include "PluginProcessor.h"

#include <iostream>
#include <sstream>

namespace
{
    void processorBusySecond (benchmark::State& state)
    {
        constexpr double rate = 48000.0;
        constexpr int blockSize = 512;
        constexpr int sixteenth = 6000; // samples per 16th note at 120 bpm and 48 kHz

        std::ostringstream quiet;
        auto* previous = std::cout.rdbuf (quiet.rdbuf());
        TamborixAudioProcessor processor;
        std::cout.rdbuf (previous);

        processor.setRateAndBufferSizeDetails (rate, blockSize);
        processor.prepareToPlay (rate, blockSize);

        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;

        for (auto _ : state)
        {
            for (int start = 0; start < (int) rate; start += blockSize)
            {
                const auto count = std::min (blockSize, (int) rate - start);
                buffer.setSize (2, count, false, false, true);
                midi.clear();

                const auto nextHit = ((start + sixteenth - 1) / sixteenth) * sixteenth;
                if (nextHit < start + count)
                    for (int note : { 36, 38, 42, 43 })
                        midi.addEvent (juce::MidiMessage::noteOn (1, note, 0.9f), nextHit - start);

                processor.processBlock (buffer, midi);
                benchmark::DoNotOptimize (buffer.getReadPointer (0));
            }
        }

        state.counters["x_realtime"] = benchmark::Counter ((double) state.iterations(), benchmark::Counter::kIsRate);
    }
} // namespace

BENCHMARK (processorBusySecond)->Unit (benchmark::kMillisecond);
