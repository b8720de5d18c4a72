#pragma once

#include "PluginProcessor.h"

#include <functional>
#include <iostream>
#include <sstream>

// Renders MIDI through a real processor as a host would: prepare, then
// blocks of blockSize with each event in the block it falls in, at its exact
// sample position.
namespace RenderHelpers
{
    struct Event
    {
        int sample;
        juce::MidiMessage message;
    };

    inline Event noteOn (int sample, int note, float velocity = 1.0f, int channel = 1)
    {
        return { sample, juce::MidiMessage::noteOn (channel, note, velocity) };
    }

    // Channel c of the render is channels[c].
    struct Rendered
    {
        std::vector<std::vector<float>> channels;
        const std::vector<float>& operator[] (size_t channel) const { return channels[channel]; }
    };

    // A processor whose noise is seeded, so two made with the same seed
    // render the same samples. The FMSignal trace lines are swallowed.
    inline std::unique_ptr<TamborixAudioProcessor> makeProcessor (juce::int64 seed = 1, int numChannels = 2)
    {
        std::ostringstream quiet;
        auto* previous = std::cout.rdbuf (quiet.rdbuf());
        FMSignal::seedNewSignals (seed);
        auto processor = std::make_unique<TamborixAudioProcessor>();
        FMSignal::unseedNewSignals();
        std::cout.rdbuf (previous);

        auto layout = processor->getBusesLayout();
        layout.getChannelSet (false, 0) = juce::AudioChannelSet::canonicalChannelSet (numChannels);
        processor->setBusesLayout (layout);
        return processor;
    }

    inline void setParameter (TamborixAudioProcessor& processor, const char* id, float value)
    {
        auto* parameter = processor.getApvts().getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    // Pattern Play on, and pattern 1 a short hi-hat (decay 10 ms) on the
    // given steps of its sixteen 1/16 steps, every one when none are given:
    // steps whose onsets a render shows plainly.
    inline void playHats (TamborixAudioProcessor& processor, std::vector<int> steps = {})
    {
        setParameter (processor, "PATTERN_PLAY", 1.0f);
        setParameter (processor, "HIHAT_DECAY", 0.01f);
        if (steps.empty())
            for (int k = 0; k < 16; ++k)
                steps.push_back (k);
        PatternBank bank;
        for (const auto k : steps)
            bank.patterns[0].rows[2][(size_t) k].on = true;
        processor.getSequencer().getPatterns().set (bank);
    }

    inline Rendered render (TamborixAudioProcessor& processor, double sampleRate, int blockSize, int numSamples,
                            const std::vector<Event>& events, const std::function<void (int)>& beforeBlock = {})
    {
        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);

        const auto numChannels = processor.getTotalNumOutputChannels();
        Rendered out { std::vector<std::vector<float>> ((size_t) numChannels) };
        juce::AudioBuffer<float> buffer (numChannels, blockSize);
        juce::MidiBuffer midi;

        for (int start = 0; start < numSamples; start += blockSize)
        {
            const auto count = std::min (blockSize, numSamples - start);
            buffer.setSize (numChannels, count, false, false, true);
            midi.clear();
            for (const auto& e : events)
                if (e.sample >= start && e.sample < start + count)
                    midi.addEvent (e.message, e.sample - start);

            if (beforeBlock)
                beforeBlock (start);

            processor.processBlock (buffer, midi);

            for (int c = 0; c < numChannels; ++c)
                out.channels[(size_t) c].insert (out.channels[(size_t) c].end(), buffer.getReadPointer (c), buffer.getReadPointer (c) + count);
        }
        return out;
    }
} // namespace RenderHelpers
