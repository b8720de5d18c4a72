// Guards the output against everything a session can throw at it: random
// automation of all 42 parameters (their extremes included) and random MIDI
// (every note, velocity and channel, note-offs, controllers, pitch wheel) for
// minutes of audio at several block sizes. Every sample must be finite and
// within the bound below.
//
// TAMBORIX_FUZZ_SECONDS sets the audio rendered per block size (default 25).
#include <gtest/gtest.h>

#include "RenderHelpers.h"

using namespace RenderHelpers;

namespace
{
    // The loudest the chain can get, with a margin: each drum's limiter holds
    // it under 1 (the wood block, without one, stays under 2), the global
    // echo's ten stages at full level multiply by at most 22, and the
    // saturator adds at most 1. The measured peaks sit far below.
    constexpr float outputBound = 256.0f;

    double fuzzSeconds()
    {
        if (const auto* text = std::getenv ("TAMBORIX_FUZZ_SECONDS"))
            return std::max (1.0, juce::String (text).getDoubleValue());
        return 25.0;
    }

    juce::MidiMessage randomMidi (juce::Random& random)
    {
        const auto channel = random.nextInt ({ 1, 17 });
        const auto choice = random.nextInt (10);
        const auto note = random.nextBool() ? random.nextInt (128) : 36 + random.nextInt (8); // often near the drums
        const auto seven = [&]
        {
            return (juce::uint8) random.nextInt (128);
        };

        if (choice < 5)
            return juce::MidiMessage::noteOn (channel, note, seven());
        if (choice < 7)
            return juce::MidiMessage::noteOff (channel, note, seven());
        if (choice < 8)
            return juce::MidiMessage::controllerEvent (channel, random.nextInt (128), random.nextInt (128));
        if (choice < 9)
            return juce::MidiMessage::pitchWheel (channel, random.nextInt (16384));
        return random.nextBool() ? juce::MidiMessage::allNotesOff (channel) : juce::MidiMessage::channelPressureChange (channel, seven());
    }
} // namespace

TEST (Fuzz, RandomAutomationAndMidiStayFiniteAndBounded)
{
    const auto seconds = fuzzSeconds();
    const double sampleRate = 48000.0;

    long long samples = 0, parameterChanges = 0, midiEvents = 0, nonFinite = 0;
    float loudest = 0.0f;

    for (int blockSize : { 16, 441, 1024 })
    {
        SCOPED_TRACE (blockSize);
        juce::Random random (blockSize);
        auto processor = makeProcessor (blockSize, blockSize == 441 ? 1 : 2);
        const auto& parameters = processor->getParameters();

        processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor->prepareToPlay (sampleRate, blockSize);

        juce::AudioBuffer<float> buffer (processor->getTotalNumOutputChannels(), blockSize);
        juce::MidiBuffer midi;
        const auto blocks = (long long) (seconds * sampleRate / blockSize);

        for (long long block = 0; block < blocks; ++block)
        {
            // About 20 automation moves a second, a quarter of them to an extreme.
            const auto moves = random.nextDouble() < 20.0 * blockSize / sampleRate ? 1 + random.nextInt (4) : 0;
            for (int m = 0; m < moves; ++m)
            {
                auto* parameter = parameters[random.nextInt (parameters.size())];
                const auto value = random.nextInt (4) == 0 ? (float) random.nextInt (2) : random.nextFloat();
                parameter->setValueNotifyingHost (value);
                ++parameterChanges;
            }

            // About 30 MIDI events a second, anywhere in the block.
            midi.clear();
            const auto events = random.nextDouble() < 30.0 * blockSize / sampleRate ? 1 + random.nextInt (3) : 0;
            for (int e = 0; e < events; ++e)
                midi.addEvent (randomMidi (random), random.nextInt (blockSize));
            midiEvents += events;

            processor->processBlock (buffer, midi);

            for (int c = 0; c < buffer.getNumChannels(); ++c)
            {
                const auto* data = buffer.getReadPointer (c);
                for (int i = 0; i < blockSize; ++i)
                {
                    if (! std::isfinite (data[i]))
                        ++nonFinite;
                    else
                        loudest = std::max (loudest, std::abs (data[i]));
                }
            }
            samples += blockSize;
        }
    }

    EXPECT_EQ (nonFinite, 0);
    EXPECT_LT (loudest, outputBound);

    std::cout << "fuzzed " << (double) samples / sampleRate / 60.0 << " minutes of audio, " << parameterChanges << " parameter changes, "
              << midiEvents << " MIDI events: " << nonFinite << " non-finite samples, peak " << loudest << "\n";
}
