/*
 * Shows, four drums at a time, each drum's pan, velocity, output and MIDI keys. Pan and velocity
 * are bound to parameters by their sliders; outputs, keys and the key map live in the processor's
 * PlayerSetup, and changes to them are recorded in the history. refresh copies that setup into the
 * controls without notifications. It also carries learning along: it sees that a slot is done,
 * records the step and starts the next tom. Nothing here is told when a note arrives, so refresh
 * has to be called repeatedly.
 */
#include "Components/MixComponent.h"

#include "Components/PanelLayout.h"
#include "Edit/DrumSettings.h"
#include "Util/ParameterText.h"

namespace
{
    // Both tables are in drum index order, the one PlayerSetup and DrumSettings are asked with, so
    // entry i belongs to drum i: 0 is the kick, 6 the toms.
    constexpr const char* panIds[] = { "KICK_PAN", "SNARE_PAN", "HIHAT_PAN", "WOOD_PAN", "CLAP_PAN", "OPENHAT_PAN", "TOM_PAN", "CYMBAL_PAN" };
    constexpr const char* velocityIds[] = { "KICK_VELOCITY", "SNARE_VELOCITY", "HIHAT_VELOCITY", "WOOD_VELOCITY",
                                            "CLAP_VELOCITY", "OPENHAT_VELOCITY", "TOM_VELOCITY", "CYMBAL_VELOCITY" };
    // Indexed by a slot's distance from its drum's first slot. A drum with more than one key is
    // taken for the toms throughout, so no other drum can have several keys without changes here.
    constexpr const char* tomNames[] = { "Low tom", "Mid tom", "High tom" };

    // Four groups from the left edge; the last one's right column ends
    // clear of the window's edge, and its output menu clear of the resize
    // corner, down to the smallest window.
    constexpr int groupWidth = 245;

    juce::String titleOf (size_t drum) { return DrumSettings::displayName (drum); }
} // namespace

MixComponent::MixComponent (TamborixAudioProcessor& audioProcessor, juce::AudioProcessorValueTreeState& apvts)
    : processor (audioProcessor)
    , titleLabel ("Mix", "Mix")
{
    // The parts are added hidden; showLaterDrums, at the end of the constructor, decides which
    // half is seen. The handlers capture the index and not the local pointer, which is empty once
    // the drum has moved into the array.
    for (size_t i = 0; i < drums.size(); ++i)
    {
        auto drum = std::make_unique<Drum>();
        drum->name.setText (titleOf (i), juce::dontSendNotification);
        drum->name.setColour (juce::Label::textColourId, juce::Colours::white);
        drum->name.setFont (juce::Font (13.0f, juce::Font::plain));
        addChildComponent (drum->name);

        drum->pan = std::make_unique<LabeledSlider> ("Pan", apvts, panIds[i], audioProcessor.getHistory());
        addChildComponent (*drum->pan);
        drum->velocity = std::make_unique<LabeledSlider> ("Velocity", apvts, velocityIds[i], audioProcessor.getHistory());
        addChildComponent (*drum->velocity);

        drum->output = std::make_unique<juce::ComboBox> (titleOf (i) + " Output");
        drum->output->setTitle (titleOf (i) + " output");
        drum->output->addItem ("Mix", mixItem);
        drum->output->addItem ("Own output", ownOutputItem);
        // refresh sets this menu with dontSendNotification, so showing the setup's state never
        // lands here and adds no step to the history.
        drum->output->onChange = [this, i]
        {
            const auto own = drums[i]->output->getSelectedId() == ownOutputItem;
            processor.getHistory().record (titleOf (i) + " output", EditHistory::Scope::playerSetup(), [&]
                                           {
                                               processor.getSetup().setOutput (i, own ? PlayerSetup::Output::own : PlayerSetup::Output::mix);
                                           });
        };
        addChildComponent (*drum->output);

        // Slots are numbered across all drums, and a drum owns count of them from first on. The
        // labels are added in that order, so keys[k] is slot first + k, which refresh relies on.
        const auto first = PlayerSetup::firstKeyOf (i), count = PlayerSetup::keyCountOf (i);
        for (auto slot = first; slot < first + count; ++slot)
        {
            auto key = std::make_unique<juce::Label>();
            key->setColour (juce::Label::textColourId, juce::Colours::white);
            key->setFont (juce::Font (13.0f, juce::Font::plain));
            key->setJustificationType (count > 1 ? juce::Justification::centred : juce::Justification::centredLeft);
            key->setTitle (count > 1 ? juce::String (tomNames[slot - first]) + " key" : titleOf (i) + " key");
            key->setTooltip (count > 1 ? juce::String (tomNames[slot - first]) + ": double-click to type a key: A2, 45, none"
                                       : juce::String ("Double-click to type a key: C2, 36, none"));
            key->setEditable (false, true, false);
            // The label keeps this address when its unique_ptr moves into keys, and it owns the
            // handlers that use the pointer, so they can't outlive it.
            auto* label = key.get();
            // The editor starts from the setup's key and not from the label's text, which may be
            // "play..." or, for a tom, the note without its number.
            key->onEditorShow = [this, slot, label]
            {
                if (auto* editor = label->getCurrentTextEditor())
                {
                    editor->setText (keyText (processor.getSetup().getKey (slot)), false);
                    editor->selectAll();
                }
            };
            PanelLayout::returnKeysToEditor (*key);
            // A text that is no key leaves the setup alone, and refresh then puts the old key back
            // into the label.
            key->onTextChange = [this, slot, label]
            {
                setKeyFromText (slot, label->getText());
                label->setText ({}, juce::dontSendNotification); // shown anew
                refresh();
            };
            addChildComponent (*key);
            drum->keys.push_back (std::move (key));
        }

        drum->learn = std::make_unique<juce::TextButton> ("Learn");
        drum->learn->setTitle ("Learn the " + titleOf (i) + (count > 1 ? " keys" : " key"));
        drum->learn->setTooltip (count > 1 ? "Play three notes, low, mid and high: they become the toms' keys" : "Play a note: it becomes this drum's key");
        // The light follows the setup and not the click: refresh sets the toggle state, so it also
        // goes out when learning ends by itself.
        drum->learn->setClickingTogglesState (false);
        // Lit while it waits for a note.
        drum->learn->setColour (juce::TextButton::buttonOnColourId, juce::Colours::orange);
        drum->learn->setColour (juce::TextButton::textColourOnId, juce::Colours::black);
        drum->learn->onClick = [this, i, first]
        {
            auto& setup = processor.getSetup();
            const auto learning = setup.getLearningDrum();
            // Despite its name, getLearningDrum gives a key slot, negative for none, and drumOfKey
            // turns it into a drum. So a click stops the toms whichever of their three keys they
            // wait for, while a click on another drum's button moves learning there.
            if (learning >= 0 && PlayerSetup::drumOfKey ((size_t) learning) == i)
            {
                setup.stopLearning();
            }
            else
            {
                drums[i]->learningSlot = first;
                setup.learnKey (first);
            }
            // Called right away because refresh is what remembers the slot's old key, needed later
            // to tell whether a note changed it and to record the step.
            refresh();
        };
        addChildComponent (*drum->learn);
        drums[i] = std::move (drum);
    }

    keyMap.setTitle ("Key map");
    keyMap.addItem ("Tamborix keys", tamborixKeysItem);
    keyMap.addItem ("General MIDI keys", generalMidiKeysItem);
    keyMap.addItem ("Custom keys", customKeysItem);
    // refresh selects this item when the setup reports no key map; a person can't pick it, as
    // there is no map to apply.
    keyMap.setItemEnabled (customKeysItem, false);
    keyMap.onChange = [this]
    {
        const auto id = keyMap.getSelectedId();
        if (id == tamborixKeysItem || id == generalMidiKeysItem)
            processor.getHistory().record ("key map", EditHistory::Scope::playerSetup(), [&]
                                           {
                                               processor.getSetup().useKeyMap (id == generalMidiKeysItem ? PlayerSetup::KeyMap::generalMidi : PlayerSetup::KeyMap::tamborix);
                                           });
        refresh();
    };
    addAndMakeVisible (keyMap);

    for (auto* half : { &firstButton, &laterButton })
    {
        const auto laterDrums = half == &laterButton;
        half->setTooltip (laterDrums ? "The mix of the clap, open hat, toms and cymbal" : "The mix of the kick, snare, hi-hat and wood block");
        half->setColour (juce::TextButton::buttonOnColourId, juce::Colours::orange);
        half->setColour (juce::TextButton::textColourOnId, juce::Colours::black);
        half->onClick = [this, laterDrums]
        {
            showLaterDrums (laterDrums);
        };
        addAndMakeVisible (half);
    }
    firstButton.setConnectedEdges (juce::Button::ConnectedOnRight);
    laterButton.setConnectedEdges (juce::Button::ConnectedOnLeft);

    PanelLayout::styleHeading (titleLabel);
    addAndMakeVisible (titleLabel);
    // The title spans the whole heading row and was added after the key map menu and the two
    // halves, so without this it would lie over them.
    titleLabel.toBack();
    hostNote.setText (lv2OwnOutputNote, juce::dontSendNotification);
    hostNote.setFont (juce::Font (13.0f));
    hostNote.setColour (juce::Label::textColourId, juce::Colours::yellow);
    hostNote.setJustificationType (juce::Justification::centredLeft);
    addChildComponent (hostNote);
    // These two come after the loop: both go through every entry of drums and would meet null
    // pointers before it has filled them.
    showLaterDrums (false);
    refresh();
}

// Accepts "none" or a note from 0 to 127; anything else returns before a step is recorded. A
// result of 45 is stored, 128 is refused. Rounding after the check can't leave the range, as both
// its ends are whole numbers.
void MixComponent::setKeyFromText (size_t slot, const juce::String& text)
{
    const auto trimmed = text.trim().toLowerCase();
    const auto note = trimmed == "none" ? std::optional<float> ((float) PlayerSetup::noKey) : ParameterText::fromText (ParameterText::Unit::note, text);
    if (! note || (*note != (float) PlayerSetup::noKey && (*note < 0.0f || *note > 127.0f)))
        return;
    processor.getHistory().record (keyStepName (slot), EditHistory::Scope::playerSetup(), [&]
                                   {
                                       processor.getSetup().setKey (slot, juce::roundToInt (*note));
                                   });
}

// The toms' second slot lies 1 after their first, which gives "Mid tom key"; a drum with one key
// goes by its own title, whatever its slot.
juce::String MixComponent::keyStepName (size_t slot) const
{
    const auto drum = PlayerSetup::drumOfKey (slot);
    return PlayerSetup::keyCountOf (drum) > 1 ? juce::String (tomNames[slot - PlayerSetup::firstKeyOf (drum)]) + " key" : titleOf (drum) + " key";
}

MixComponent::~MixComponent() = default;

void MixComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::grey);
}

// A drum is shown when the half it belongs to is the wanted one: with four in the first half, drum
// 5 is seen only while later is true. The hidden drums keep their state, and refresh goes on
// updating them.
void MixComponent::showLaterDrums (bool laterDrums)
{
    later = laterDrums;
    for (size_t i = 0; i < drums.size(); ++i)
    {
        const auto shown = (i >= PlayerSetup::numFirstDrums) == later;
        auto& drum = *drums[i];
        for (auto* part : std::initializer_list<juce::Component*> { &drum.name, drum.pan.get(), drum.velocity.get(), drum.output.get(), drum.learn.get() })
            part->setVisible (shown);
        for (auto& key : drum.keys)
            key->setVisible (shown);
    }
    // Without notification, since a toggle that notifies counts as a click in JUCE and would call
    // this method again.
    firstButton.setToggleState (! later, juce::dontSendNotification);
    laterButton.setToggleState (later, juce::dontSendNotification);
}

void MixComponent::resized()
{
    titleLabel.setBounds (0, 0, 1000, 25);
    hostNote.setBounds (5, 2, 440, 21);
    firstButton.setBounds (600, 2, 45, 21);
    laterButton.setBounds (645, 2, 45, 21);
    keyMap.setBounds (830, 2, 160, 21);
    for (size_t i = 0; i < drums.size(); ++i)
    {
        auto& drum = *drums[i];
        // Both halves use the same four places: drum 5 gets 1 * 245 = 245, where drum 1 sits too.
        // The last group starts at 735, so its output menu ends at 735 + 148 + 90 = 973.
        const auto x = (int) (i % PlayerSetup::numFirstDrums) * groupWidth;
        drum.pan->setBounds (x, 25, 75, 75);
        drum.velocity->setBounds (x + 75, 25, 75, 75);
        drum.output->setBounds (x + 148, 72, 90, 24);
        if (drum.keys.size() == 1)
        {
            drum.name.setBounds (x + 148, 27, 94, 20);
            drum.keys[0]->setBounds (x + 148, 49, 52, 20);
            drum.learn->setBounds (x + 200, 49, 42, 20);
        }
        else
        {
            // The toms: the name and Learn, then their three keys.
            drum.name.setBounds (x + 148, 27, 52, 20);
            drum.learn->setBounds (x + 200, 27, 42, 20);
            for (size_t k = 0; k < drum.keys.size(); ++k)
                drum.keys[k]->setBounds (x + 148 + 31 * (int) k, 49, 31, 20);
        }
    }
}

// Gives 45 as "A2 (45)".
juce::String MixComponent::keyText (int note)
{
    return note == PlayerSetup::noKey ? juce::String ("none") : ParameterText::noteName (note) + " (" + juce::String (note) + ")";
}

// Leaves out the number, because a tom's label is only 31 pixels wide.
juce::String MixComponent::shortKeyText (int note)
{
    return note == PlayerSetup::noKey ? juce::String ("-") : ParameterText::noteName (note);
}

void MixComponent::refresh()
{
    auto& setup = processor.getSetup();
    auto anyOwn = false;
    for (size_t i = 0; i < drums.size(); ++i)
        anyOwn = anyOwn || setup.getOutput (i) == PlayerSetup::Output::own;
    hostNote.setVisible (anyOwn && processor.wrapperType == juce::AudioProcessor::wrapperType_LV2);
    for (size_t i = 0; i < drums.size(); ++i)
    {
        auto& drum = *drums[i];
        const auto id = setup.getOutput (i) == PlayerSetup::Output::own ? ownOutputItem : mixItem;
        if (drum.output->getSelectedId() != id)
            drum.output->setSelectedId (id, juce::dontSendNotification);

        const auto first = PlayerSetup::firstKeyOf (i), count = PlayerSetup::keyCountOf (i);
        // Read anew for each drum, as the step below may have started another slot for the drum
        // before.
        const auto learningSlot = setup.getLearningDrum();
        const auto learning = learningSlot >= 0 && PlayerSetup::drumOfKey ((size_t) learningSlot) == i;

        // A key learned from a note (on the audio thread) is a step too,
        // recorded once its slot is done; the toms then learn the next.
        if (learning && ! drum.keyBeforeLearning)
        {
            // First sight of a slot that learns: its key is kept for comparison. That
            // keyBeforeLearning holds a value is also the mark that a step is still to be
            // recorded.
            drum.learningSlot = (size_t) learningSlot;
            drum.keyBeforeLearning = setup.getKey (drum.learningSlot);
        }
        else if (drum.keyBeforeLearning && (! learning || (size_t) learningSlot != drum.learningSlot))
        {
            const auto slot = drum.learningSlot;
            const auto learned = setup.getKey (slot) != *drum.keyBeforeLearning;
            // The key has already changed by now, so the history gets the old and the new value
            // instead of a change to carry out, as record does.
            processor.getHistory().recordKey (slot, *drum.keyBeforeLearning, setup.getKey (slot), keyStepName (slot));
            drum.keyBeforeLearning.reset();
            // Goes on only if the key differs from the old one, so a slot left as it was ends the
            // run. With three toms, slots first and first + 1 lead on and first + 2 doesn't; a
            // drum with one key stops here every time.
            if (! learning && learned && slot + 1 < first + count)
            {
                drum.learningSlot = slot + 1;
                setup.learnKey (slot + 1);
            }
        }

        // Asked again because the lines above may have started the next tom. With the earlier
        // answer its label would show the old key and Learn would go dark until the next refresh.
        const auto nowLearning = setup.getLearningDrum();
        for (size_t k = 0; k < count; ++k)
        {
            const auto slot = first + k;
            const auto text = nowLearning == (int) slot ? juce::String (count > 1 ? "play" : "play...")
                              : count > 1               ? shortKeyText (setup.getKey (slot))
                                                        : keyText (setup.getKey (slot));
            // Label::setText closes an open editor and drops what was typed, so a label whose text
            // is unchanged must be left alone while someone types.
            if (drum.keys[k]->getText() != text)
                drum.keys[k]->setText (text, juce::dontSendNotification);
        }
        const auto lit = nowLearning >= 0 && PlayerSetup::drumOfKey ((size_t) nowLearning) == i;
        if (drum.learn->getToggleState() != lit)
            drum.learn->setToggleState (lit, juce::dontSendNotification);
    }

    // An empty result means the keys are of neither map, and the menu then shows "Custom keys".
    const auto map = setup.getKeyMap();
    const auto mapId = ! map ? customKeysItem : *map == PlayerSetup::KeyMap::generalMidi ? generalMidiKeysItem
                                                                                         : tamborixKeysItem;
    if (keyMap.getSelectedId() != mapId)
        keyMap.setSelectedId (mapId, juce::dontSendNotification);
}
