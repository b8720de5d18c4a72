// Guards the keys that play the drums: each drum answers the key the
// player's setup gives it (36, 38, 42 and 43 unless changed), the General
// MIDI map, two drums on one key, keys kept in and restored from the state
// (a broken one repaired), and learning a key from the next note-on on the
// audio thread without allocating.
#include <gtest/gtest.h>

#include "AllocationCounter.h"
#include "RenderHelpers.h"

using namespace RenderHelpers;

namespace
{
    // Which drums a note-on of this key starts, kick to wood block, as
    // their hit signals count them.
    std::array<bool, 4> drumsPlayedBy (TamborixAudioProcessor& processor, int note)
    {
        std::array<juce::uint32, 4> before {};
        for (size_t drum = 0; drum < 4; ++drum)
            before[drum] = processor.getHitSignal (drum).count.load();

        juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), 256);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (5, note, 1.0f), 10);
        processor.processBlock (buffer, midi);

        std::array<bool, 4> played {};
        for (size_t drum = 0; drum < 4; ++drum)
            played[drum] = processor.getHitSignal (drum).count.load() != before[drum];
        return played;
    }
} // namespace

TEST (Keys, EachDrumAnswersItsKeyAndNoOther)
{
    using Played = std::array<bool, 4>;
    const struct
    {
        const char* name;
        std::function<void (PlayerSetup&)> setUp;
        std::vector<std::pair<int, Played>> notes;
    } cases[] = {
        { "the default keys", [] (PlayerSetup&) {}, { { 36, { true, false, false, false } }, { 38, { false, true, false, false } }, { 42, { false, false, true, false } }, { 43, { false, false, false, true } }, { 76, {} }, { 60, {} } } },
        { "the kick moved to 40", [] (PlayerSetup& s)
          {
              s.setKey (0, 40);
          },
          { { 40, { true, false, false, false } }, { 36, {} } } },
        { "the snare on the kick's key", [] (PlayerSetup& s)
          {
              s.setKey (1, 36);
          },
          { { 36, { true, true, false, false } }, { 38, {} } } },
        { "the General MIDI map", [] (PlayerSetup& s)
          {
              s.useKeyMap (PlayerSetup::KeyMap::generalMidi);
          },
          { { 76, { false, false, false, true } }, { 43, {} }, { 36, { true, false, false, false } } } },
        { "back to Tamborix's map", [] (PlayerSetup& s)
          {
              s.setKey (2, 99);
              s.useKeyMap (PlayerSetup::KeyMap::tamborix);
          },
          { { 42, { false, false, true, false } }, { 99, {} } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto processor = makeProcessor();
        c.setUp (processor->getSetup());
        processor->prepareToPlay (48000.0, 256);
        for (const auto& [note, expected] : c.notes)
            EXPECT_EQ (drumsPlayedBy (*processor, note), expected) << "note " << note;
    }

    // The trigger buttons play their drums wherever their keys are.
    auto processor = makeProcessor();
    processor->getSetup().setKey (3, 81);
    processor->prepareToPlay (48000.0, 256);
    const auto before = processor->getHitSignal (3).count.load();
    processor->triggerWood (1.0f);
    EXPECT_EQ (processor->getHitSignal (3).count.load(), before + 1);
}

TEST (Keys, KeysTravelInTheStateAndABrokenKeyIsRepaired)
{
    TamborixAudioProcessor source;
    source.getSetup().useKeyMap (PlayerSetup::KeyMap::generalMidi);
    source.getSetup().setKey (0, 35);
    juce::MemoryBlock block;
    source.getStateInformation (block);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("kickKey"), "35");
    EXPECT_EQ (xml->getStringAttribute ("woodKey"), "76");
    EXPECT_FALSE (xml->hasAttribute ("snareKey")) << "a default key is not written";

    TamborixAudioProcessor restored;
    restored.setStateInformation (block.getData(), (int) block.getSize());
    for (size_t drum = 0; drum < 4; ++drum)
        EXPECT_EQ (restored.getSetup().getKey (drum), source.getSetup().getKey (drum)) << drum;
    EXPECT_FALSE (restored.getSetup().getKeyMap().has_value());

    // A key that is not a whole number from 0 to 127 takes its default, as
    // does a key the state leaves out.
    for (const auto* broken : { "128", "-1", "40.5", "C1", "", "999999999999" })
    {
        SCOPED_TRACE (broken);
        auto edited = *xml;
        edited.setAttribute ("kickKey", broken);
        edited.removeAttribute ("woodKey");
        juce::MemoryBlock brokenBlock;
        juce::AudioProcessor::copyXmlToBinary (edited, brokenBlock);
        restored.setStateInformation (brokenBlock.getData(), (int) brokenBlock.getSize());
        EXPECT_EQ (restored.getSetup().getKey (0), 36);
        EXPECT_EQ (restored.getSetup().getKey (3), 43);
        EXPECT_EQ (restored.getSetup().getKey (1), 38);
    }
}

// Learning: the next note-on that reaches the processor, in whatever block
// and at whatever position, becomes the drum's key and plays it; later
// notes in the same block are not learned; nothing is allocated.
TEST (Keys, LearnsTheNextNoteOnOnTheAudioThreadWithoutAllocating)
{
    auto processor = makeProcessor();
    processor->prepareToPlay (48000.0, 256);
    auto& setup = processor->getSetup();

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    midi.ensureSize (1024);

    // A block with no note-on learns nothing.
    setup.learnKey (1);
    midi.addEvent (juce::MidiMessage::noteOff (1, 50), 3);
    midi.addEvent (juce::MidiMessage::noteOn (1, 51, (juce::uint8) 0), 4); // a note-off in disguise
    processor->processBlock (buffer, midi);
    EXPECT_EQ (setup.getLearningDrum(), 1);
    EXPECT_EQ (setup.getKey (1), 38);

    midi.clear();
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 100), 0);
    midi.addEvent (juce::MidiMessage::noteOn (9, 50, 0.8f), 100);
    midi.addEvent (juce::MidiMessage::noteOn (9, 60, 0.8f), 200);
    const auto hitsBefore = processor->getHitSignal (1).count.load();
    {
        ScopedAllocationCounter allocations;
        processor->processBlock (buffer, midi);
        EXPECT_EQ (allocations.count(), 0u);
    }
    EXPECT_EQ (setup.getKey (1), 50);
    EXPECT_EQ (setup.getLearningDrum(), -1);
    EXPECT_EQ (processor->getHitSignal (1).count.load(), hitsBefore + 1) << "the learned note plays the drum";
    EXPECT_EQ (drumsPlayedBy (*processor, 50), (std::array<bool, 4> { false, true, false, false }));
    EXPECT_EQ (drumsPlayedBy (*processor, 38), (std::array<bool, 4> {}));

    // Stopped before a note came, nothing is learned.
    setup.learnKey (0);
    setup.stopLearning();
    EXPECT_EQ (drumsPlayedBy (*processor, 70), (std::array<bool, 4> {}));
    EXPECT_EQ (setup.getKey (0), 36);
}
