#include "Components/KnobStrip.h"

#include "Components/PanelLayout.h"
#include "Util/ParameterText.h"

KnobStrip::KnobStrip (TamborixAudioProcessor& audioProcessor, juce::AudioProcessorValueTreeState& apvts,
                      const juce::String& name, const juce::String& heading, std::initializer_list<Knob> row,
                      std::optional<Drum> drumToPlay)
    : processor (audioProcessor)
    , titleLabel (name, heading)
    , drum (drumToPlay)
{
    for (const auto& knob : row)
        addAndMakeVisible (knobs.add (new LabeledSlider (knob.label, apvts, knob.parameterId, audioProcessor.getHistory())));

    if (drum)
    {
        triggerButton = std::make_unique<juce::TextButton> (drum->buttonText);
        addAndMakeVisible (*triggerButton);

        // JUCE reports the click on the press, so a release never flashes
        // the button back into its down state (which would play the drum
        // again).
        triggerButton->setTriggeredOnMouseDown (true);
        triggerButton->addListener (this);

        light = std::make_unique<HitLight> (processor.getHitSignal (drum->index));
        addAndMakeVisible (*light);
    }

    PanelLayout::styleHeading (titleLabel);
    addAndMakeVisible (titleLabel);

    if (drum)
    {
        tools = std::make_unique<DrumTools> (processor, drum->index, titleLabel);
        addAndMakeVisible (*tools);
    }
}

KnobStrip::~KnobStrip() = default;

void KnobStrip::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::grey);
}

void KnobStrip::resized()
{
    auto area = getLocalBounds();
    titleLabel.setBounds (area.removeFromTop (25));

    // 75 pixels a knob, as long as the row stays clear of the trigger
    // button; a longer row shares that room out evenly.
    const auto knobWidth = knobs.isEmpty() ? 75 : std::min (75, PanelLayout::triggerLeft / knobs.size());
    for (auto* knob : knobs)
        knob->setBounds (area.removeFromLeft (knobWidth));

    if (triggerButton != nullptr)
        PanelLayout::placeTriggerButton (*triggerButton);

    // The light sits in the heading's row, at its right end.
    if (light != nullptr)
        light->setBounds (970, 5, 16, 16);
    if (tools != nullptr)
        tools->setBounds (0, 0, getWidth(), 25);
}

void KnobStrip::refreshKey()
{
    if (! drum || triggerButton == nullptr)
        return;
    tools->refresh();
    const auto key = processor.getSetup().getKey (drum->index);
    const auto text = "Trigger (" + ParameterText::noteName (key) + ")";
    if (triggerButton->getButtonText() != text)
    {
        triggerButton->setButtonText (text);
        PanelLayout::placeTriggerButton (*triggerButton);
    }
}

// The click plays nothing of its own: the drum sounded as the button went down.
void KnobStrip::buttonClicked (juce::Button*) {}

void KnobStrip::buttonStateChanged (juce::Button* button)
{
    if (drum && button->isDown())
        (processor.*(drum->trigger)) (1.0f);
}
