// Guards the processor against what hosts really do: processing before any
// prepare, blocks larger than announced, preparing again at any rate, block
// size and layout, block sizes that change from call to call, and a released
// wood block with a fractional envelope power.
#include <gtest/gtest.h>

#include "Measure.h"
#include "RenderHelpers.h"

using namespace RenderHelpers;

namespace
{
    // Renders with a block size that changes on every call, cycling through
    // the given sizes, after preparing for the largest of them.
    Rendered renderIrregular (TamborixAudioProcessor& processor, double rate, const std::vector<int>& sizes, int numSamples,
                              const std::vector<Event>& events, int preparedSize)
    {
        processor.setRateAndBufferSizeDetails (rate, preparedSize);
        processor.prepareToPlay (rate, preparedSize);

        const auto channels = processor.getTotalNumOutputChannels();
        Rendered out { std::vector<std::vector<float>> ((size_t) channels) };
        juce::AudioBuffer<float> buffer (channels, *std::max_element (sizes.begin(), sizes.end()));
        juce::MidiBuffer midi;

        size_t which = 0;
        for (int start = 0; start < numSamples;)
        {
            const auto count = std::min (sizes[which++ % sizes.size()], numSamples - start);
            buffer.setSize (channels, count, false, false, true);
            midi.clear();
            for (const auto& e : events)
                if (e.sample >= start && e.sample < start + count)
                    midi.addEvent (e.message, e.sample - start);

            processor.processBlock (buffer, midi);
            for (int c = 0; c < channels; ++c)
                out.channels[(size_t) c].insert (out.channels[(size_t) c].end(), buffer.getReadPointer (c), buffer.getReadPointer (c) + count);
            start += count;
        }
        return out;
    }

    // Hits of all four drums, some within a few samples of each other (and
    // of the irregular renders' block boundaries, as at 97).
    const std::vector<Event> busyEvents {
        noteOn (90, 42),
        noteOn (100, 36),
        noteOn (105, 38, 0.7f),
        noteOn (131, 42, 0.5f),
        noteOn (2000, 43),
        noteOn (2003, 42, 0.9f, 10),
        noteOn (4800, 36, 0.3f),
        noteOn (4801, 36, 1.0f),
        noteOn (9000, 38),
        noteOn (9031, 43),
        noteOn (9032, 42),
        noteOn (15000, 36),
        noteOn (15010, 38),
    };
} // namespace

TEST (Reliability, ProcessingBeforePrepareIsSilentAndHarmless)
{
    auto processor = makeProcessor();
    juce::AudioBuffer<float> buffer (2, 480);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 36, 1.0f), 0);
    midi.addEvent (juce::MidiMessage::noteOn (1, 43, 1.0f), 7);

    for (int i = 0; i < 5; ++i)
    {
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 0.5f, 480);
        processor->processBlock (buffer, midi);
        EXPECT_EQ (buffer.getMagnitude (0, 480), 0.0f);
    }
    processor->triggerSnare (1.0f);
    processor->processBlock (buffer, midi);
    EXPECT_EQ (buffer.getMagnitude (0, 480), 0.0f);

    // Once prepared it plays as usual.
    const auto out = render (*processor, 48000.0, 480, 9600, { noteOn (4800, 36) });
    EXPECT_GT (Measure::peak (out[0]), 0.01);
    EXPECT_TRUE (Measure::allFinite (out[0]));
}

TEST (Reliability, BlocksLargerThanAnnouncedSoundAsSmallBlocksWould)
{
    struct Case
    {
        int prepared;
        std::vector<int> sent;
    };

    for (const auto& c : { Case { 64, { 1000 } }, Case { 17, { 300, 5, 17, 4096 } }, Case { 1, { 3, 1, 2 } }, Case { 512, { 8192 } } })
    {
        SCOPED_TRACE (testing::Message() << "prepared for " << c.prepared);
        auto small = makeProcessor (3);
        auto large = makeProcessor (3);
        const auto expected = render (*small, 48000.0, c.prepared, 20000, busyEvents);
        const auto got = renderIrregular (*large, 48000.0, c.sent, 20000, busyEvents, c.prepared);
        EXPECT_EQ (got.channels, expected.channels);
    }
}

TEST (Reliability, ExtraChannelsBeyondThePreparedLayoutStaySilent)
{
    auto processor = makeProcessor (4);
    processor->setRateAndBufferSizeDetails (48000.0, 256);
    processor->prepareToPlay (48000.0, 256);

    juce::AudioBuffer<float> buffer (6, 256);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 42, 1.0f), 3);
    midi.addEvent (juce::MidiMessage::noteOn (1, 43, 1.0f), 5);
    for (int block = 0; block < 20; ++block)
    {
        for (int c = 0; c < 6; ++c)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 0.25f, 256);
        processor->processBlock (buffer, midi);
        midi.clear();
        for (int c = 2; c < 6; ++c)
            ASSERT_EQ (buffer.getMagnitude (c, 0, 256), 0.0f) << "channel " << c;
    }
    EXPECT_GT (buffer.getMagnitude (0, 0, 256), 0.0f);
}

TEST (Reliability, IrregularBlocksGiveTheSameOutputAsOneBlock)
{
    auto whole = makeProcessor (5);
    auto pieces = makeProcessor (5);
    const auto expected = render (*whole, 44100.0, 24000, 24000, busyEvents);
    const auto got = renderIrregular (*pieces, 44100.0, { 1, 31, 32, 33, 100, 7, 512, 2, 999 }, 24000, busyEvents, 24000);
    EXPECT_EQ (got.channels, expected.channels);
}

TEST (Reliability, PreparingAgainAtAnyRateBlockSizeAndLayoutKeepsPlayingInTune)
{
    auto processor = makeProcessor (7);
    setParameter (*processor, "KICK_NOTE", 33.0f); // 55 Hz
    setParameter (*processor, "KICK_NOISE", 0.0f);
    setParameter (*processor, "KICK_FM", 0.0f);
    setParameter (*processor, "KICK_IMPACT", 0.0001f);
    setParameter (*processor, "KICK_DECAY", 1.0f);
    for (const auto* level : { "SNARE_LEVEL", "HIHAT_LEVEL", "WOOD_LEVEL" }) // they play on across a prepare
        setParameter (*processor, level, 0.0f);

    struct Step
    {
        double rate;
        int block;
        int channels;
    };
    const Step steps[] = { { 44100.0, 512, 2 }, { 192000.0, 8192, 1 }, { 22050.0, 1, 2 }, { 96000.0, 333, 2 }, { 48000.0, 64, 1 }, { 88200.0, 4096, 2 }, { 22050.0, 8192, 1 }, { 48000.0, 17, 2 } };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (testing::Message() << step.rate << " Hz, blocks of " << step.block << ", " << step.channels << " channel(s)");
        auto layout = processor->getBusesLayout();
        layout.getChannelSet (false, 0) = juce::AudioChannelSet::canonicalChannelSet (step.channels);
        ASSERT_TRUE (processor->setBusesLayout (layout));

        // Prepared twice, the second time for real, with a busy stretch between.
        render (*processor, step.rate, std::max (1, step.block / 2), 2000, busyEvents);
        const auto settleSamples = (int) (step.rate * 0.1);
        const auto out = render (*processor, step.rate, step.block, settleSamples + (int) (step.rate * 0.2),
                                 { noteOn (settleSamples, 36) });

        for (const auto& channel : out.channels)
            ASSERT_TRUE (Measure::allFinite (channel));

        // The second cycle, early in the kick: 55 Hz times an envelope near 1.
        const auto hz = Measure::frequencyOverCycles (out[0], (size_t) settleSamples + (size_t) (step.rate * 0.004), 1, step.rate);
        EXPECT_NEAR (hz, 55.0 * 0.985, 55.0 * 0.03);
    }
}

TEST (Reliability, ReleasedWoodBlockWithAFractionalPowerStaysFinite)
{
    // Another drum's note releases the wood block's envelope; through the
    // release and its end, a fractional power of it must stay a number.
    for (float shape : { 1.5f, 2.5f, 4.3f })
    {
        SCOPED_TRACE (shape);
        auto processor = makeProcessor (9);
        setParameter (*processor, "WOOD_SHAPE", shape);

        // Each release (0.1 s) runs to its end before the next hit.
        std::vector<Event> events;
        for (int i = 0; i < 12; ++i)
        {
            events.push_back (noteOn (i * 9600, 43));
            events.push_back (noteOn (i * 9600 + 300 + i * 37, 36 + (i % 3) * 2));
        }
        const auto out = render (*processor, 48000.0, 256, 12 * 9600 + 9600, events);
        EXPECT_TRUE (Measure::allFinite (out[0]));
        EXPECT_TRUE (Measure::allFinite (out[1]));
        EXPECT_GT (Measure::rms (out[0], 11 * 9600, 11 * 9600 + 2400), 0.0);
    }
}
