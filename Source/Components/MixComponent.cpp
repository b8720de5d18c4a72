#include "Components/MixComponent.h"

#include "Components/PanelLayout.h"
#include "Util/ParameterText.h"

namespace
{
    constexpr const char* drumTitles[] = { "Kick", "Snare", "Hi-Hat", "Wood Block" };
    constexpr const char* panIds[] = { "KICK_PAN", "SNARE_PAN", "HIHAT_PAN", "WOOD_PAN" };
    constexpr const char* velocityIds[] = { "KICK_VELOCITY", "SNARE_VELOCITY", "HIHAT_VELOCITY", "WOOD_VELOCITY" };
    // Four groups from the left edge; the last one's right column ends
    // clear of the window's edge, and its output menu clear of the resize
    // corner, down to the smallest window.
    constexpr int groupWidth = 245;
} // namespace

MixComponent::MixComponent (TamborixAudioProcessor& audioProcessor, juce::AudioProcessorValueTreeState& apvts)
    : processor (audioProcessor)
    , titleLabel ("Mix", "Mix")
{
    for (size_t i = 0; i < drums.size(); ++i)
    {
        auto drum = std::make_unique<Drum>();
        drum->name.setText (drumTitles[i], juce::dontSendNotification);
        drum->name.setColour (juce::Label::textColourId, juce::Colours::white);
        drum->name.setFont (juce::Font (13.0f, juce::Font::plain));
        addAndMakeVisible (drum->name);

        drum->pan = std::make_unique<LabeledSlider> ("Pan", apvts, panIds[i], audioProcessor.getHistory());
        addAndMakeVisible (*drum->pan);
        drum->velocity = std::make_unique<LabeledSlider> ("Velocity", apvts, velocityIds[i], audioProcessor.getHistory());
        addAndMakeVisible (*drum->velocity);

        drum->output = std::make_unique<juce::ComboBox> (juce::String (drumTitles[i]) + " Output");
        drum->output->setTitle (juce::String (drumTitles[i]) + " output");
        drum->output->addItem ("Mix", mixItem);
        drum->output->addItem ("Own output", ownOutputItem);
        drum->output->onChange = [this, i]
        {
            const auto own = drums[i]->output->getSelectedId() == ownOutputItem;
            processor.getHistory().record (juce::String (drumTitles[i]) + " output", EditHistory::Scope::playerSetup(), [&]
                                           {
                                               processor.getSetup().setOutput (i, own ? PlayerSetup::Output::own : PlayerSetup::Output::mix);
                                           });
        };
        addAndMakeVisible (*drum->output);

        drum->key.setColour (juce::Label::textColourId, juce::Colours::white);
        drum->key.setFont (juce::Font (13.0f, juce::Font::plain));
        drum->key.setJustificationType (juce::Justification::centredLeft);
        drum->key.setTitle (juce::String (drumTitles[i]) + " key");
        drum->key.setTooltip ("Double-click to type a key: C2, 36");
        drum->key.setEditable (false, true, false);
        drum->key.onEditorShow = [this, i]
        {
            if (auto* editor = drums[i]->key.getCurrentTextEditor())
            {
                editor->setText (keyText (processor.getSetup().getKey (i)), false);
                editor->selectAll();
            }
        };
        PanelLayout::returnKeysToEditor (drum->key);
        drum->key.onTextChange = [this, i]
        {
            setKeyFromText (i, drums[i]->key.getText());
            drums[i]->key.setText ({}, juce::dontSendNotification); // shown anew
            refresh();
        };
        addAndMakeVisible (drum->key);

        drum->learn = std::make_unique<juce::TextButton> ("Learn");
        drum->learn->setTitle ("Learn the " + juce::String (drumTitles[i]) + " key");
        drum->learn->setTooltip ("Play a note: it becomes this drum's key");
        drum->learn->setClickingTogglesState (false);
        // Lit while it waits for a note.
        drum->learn->setColour (juce::TextButton::buttonOnColourId, juce::Colours::orange);
        drum->learn->setColour (juce::TextButton::textColourOnId, juce::Colours::black);
        drum->learn->onClick = [this, i]
        {
            auto& setup = processor.getSetup();
            if (setup.getLearningDrum() == (int) i)
                setup.stopLearning();
            else
                setup.learnKey (i);
            refresh();
        };
        addAndMakeVisible (*drum->learn);
        drums[i] = std::move (drum);
    }

    keyMap.setTitle ("Key map");
    keyMap.addItem ("Tamborix keys", tamborixKeysItem);
    keyMap.addItem ("General MIDI keys", generalMidiKeysItem);
    keyMap.addItem ("Custom keys", customKeysItem);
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

    PanelLayout::styleHeading (titleLabel);
    addAndMakeVisible (titleLabel);
    titleLabel.toBack();
    hostNote.setText (lv2OwnOutputNote, juce::dontSendNotification);
    hostNote.setFont (juce::Font (13.0f));
    hostNote.setColour (juce::Label::textColourId, juce::Colours::yellow);
    hostNote.setJustificationType (juce::Justification::centredLeft);
    addChildComponent (hostNote);
    refresh();
}

void MixComponent::setKeyFromText (size_t drum, const juce::String& text)
{
    const auto note = ParameterText::fromText (ParameterText::Unit::note, text);
    if (! note || *note < 0.0f || *note > 127.0f)
        return;
    processor.getHistory().record (juce::String (drumTitles[drum]) + " key", EditHistory::Scope::playerSetup(), [&]
                                   {
                                       processor.getSetup().setKey (drum, juce::roundToInt (*note));
                                   });
}

MixComponent::~MixComponent() = default;

void MixComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::grey);
}

void MixComponent::resized()
{
    titleLabel.setBounds (0, 0, 1000, 25);
    hostNote.setBounds (5, 2, 440, 21);
    keyMap.setBounds (830, 2, 160, 21);
    for (size_t i = 0; i < drums.size(); ++i)
    {
        const auto x = (int) i * groupWidth;
        drums[i]->pan->setBounds (x, 25, 75, 75);
        drums[i]->velocity->setBounds (x + 75, 25, 75, 75);
        drums[i]->name.setBounds (x + 148, 27, 94, 20);
        drums[i]->key.setBounds (x + 148, 49, 52, 20);
        drums[i]->learn->setBounds (x + 200, 49, 42, 20);
        drums[i]->output->setBounds (x + 148, 72, 90, 24);
    }
}

juce::String MixComponent::keyText (int note)
{
    return ParameterText::noteName (note) + " (" + juce::String (note) + ")";
}

void MixComponent::refresh()
{
    const auto& setup = processor.getSetup();
    auto anyOwn = false;
    for (size_t i = 0; i < drums.size(); ++i)
        anyOwn = anyOwn || setup.getOutput (i) == PlayerSetup::Output::own;
    hostNote.setVisible (anyOwn && processor.wrapperType == juce::AudioProcessor::wrapperType_LV2);
    for (size_t i = 0; i < drums.size(); ++i)
    {
        const auto id = setup.getOutput (i) == PlayerSetup::Output::own ? ownOutputItem : mixItem;
        if (drums[i]->output->getSelectedId() != id)
            drums[i]->output->setSelectedId (id, juce::dontSendNotification);

        const auto learning = setup.getLearningDrum() == (int) i;

        // A key learned from a note (on the audio thread) is a step too,
        // recorded once the learning is over.
        if (learning && drums[i]->keyBeforeLearning < 0)
            drums[i]->keyBeforeLearning = setup.getKey (i);
        else if (! learning && drums[i]->keyBeforeLearning >= 0)
        {
            processor.getHistory().recordKey (i, drums[i]->keyBeforeLearning, setup.getKey (i), juce::String (drumTitles[i]) + " key");
            drums[i]->keyBeforeLearning = -1;
        }

        const auto text = learning ? juce::String ("play...") : keyText (setup.getKey (i));
        if (drums[i]->key.getText() != text)
            drums[i]->key.setText (text, juce::dontSendNotification);
        if (drums[i]->learn->getToggleState() != learning)
            drums[i]->learn->setToggleState (learning, juce::dontSendNotification);
    }

    const auto map = setup.getKeyMap();
    const auto mapId = ! map ? customKeysItem : *map == PlayerSetup::KeyMap::generalMidi ? generalMidiKeysItem
                                                                                         : tamborixKeysItem;
    if (keyMap.getSelectedId() != mapId)
        keyMap.setSelectedId (mapId, juce::dontSendNotification);
}
