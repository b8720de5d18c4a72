// Guards the two threads of a session: while the audio thread renders, the
// message thread presses every trigger and saves and restores the state, as
// the editor and the host do. Run under ThreadSanitizer in CI.
#include <gtest/gtest.h>

#include "RenderHelpers.h"

#include <atomic>
#include <thread>

using namespace RenderHelpers;

TEST (Threads, TriggersAndStateFromTheMessageThreadWhileTheAudioThreadRenders)
{
    auto processor = makeProcessor();
    processor->setRateAndBufferSizeDetails (48000.0, 256);
    processor->prepareToPlay (48000.0, 256);

    juce::MemoryBlock saved;
    processor->getStateInformation (saved);

    std::atomic<bool> running { true };
    std::atomic<long> blocks { 0 }, nonFinite { 0 };

    std::thread audio ([&]
                       {
                           juce::AudioBuffer<float> buffer (2, 256);
                           juce::MidiBuffer midi;
                           midi.ensureSize (256);
                           while (running.load())
                           {
                               midi.clear();
                               if (blocks % 7 == 0)
                                   midi.addEvent (juce::MidiMessage::noteOn (1, 36 + (int) (blocks % 8), 0.8f), (int) (blocks % 256));
                               processor->processBlock (buffer, midi);
                               for (int c = 0; c < 2; ++c)
                                   for (int i = 0; i < 256; ++i)
                                       nonFinite += std::isfinite (buffer.getSample (c, i)) ? 0 : 1;
                               ++blocks;
                           }
                       });

    auto* level = processor->getApvts().getParameter ("KICK_LEVEL");
    for (int round = 0; round < 200; ++round)
    {
        processor->triggerKick (1.0f);
        processor->triggerSnare (0.5f);
        processor->triggerHiHat (0.7f);
        processor->triggerWood (1.0f);

        level->setValueNotifyingHost ((float) (round % 10) / 10.0f);
        juce::MemoryBlock state;
        processor->getStateInformation (state);
        processor->setStateInformation (round % 2 == 0 ? saved.getData() : state.getData(),
                                        (int) (round % 2 == 0 ? saved.getSize() : state.getSize()));
        std::this_thread::sleep_for (std::chrono::microseconds (500));
    }

    running = false;
    audio.join();

    EXPECT_GT (blocks.load(), 0);
    EXPECT_EQ (nonFinite.load(), 0);

    // The last round set 0.9 and restored the state saved just after.
    EXPECT_NEAR (level->getValue(), 0.9f, 0.01f);
}
