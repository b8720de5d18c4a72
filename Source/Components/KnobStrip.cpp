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
        for (size_t k = 0; k < PlayerSetup::keyCountOf (drum->index); ++k)
        {
            auto* button = triggerButtons.add (new juce::TextButton ("Trigger"));
            addAndMakeVisible (button);

            // JUCE reports the click on the press, so a release never
            // flashes the button back into its down state (which would play
            // the drum again).
            button->setTriggeredOnMouseDown (true);
            button->addListener (this);
        }

        light = std::make_unique<HitLight> (processor.getHitSignal (drum->index));
        addAndMakeVisible (*light);
    }

    PanelLayout::styleHeading (titleLabel);
    addAndMakeVisible (titleLabel);

    if (drum)
    {
        tools = std::make_unique<DrumTools> (processor, drum->index, titleLabel);
        addAndMakeVisible (*tools);
        refreshKey();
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

    placeTriggerButtons();

    // The light sits in the heading's row, at its right end.
    if (light != nullptr)
        light->setBounds (970, 5, 16, 16);
    if (tools != nullptr)
        tools->setBounds (0, 0, getWidth(), 25);
}

void KnobStrip::placeTriggerButtons()
{
    // One button in the trigger's place; the toms' three stacked there.
    if (triggerButtons.size() == 1)
        PanelLayout::placeTriggerButton (*triggerButtons[0]);
    else
        for (int k = 0; k < triggerButtons.size(); ++k)
            triggerButtons[k]->setBounds (PanelLayout::triggerLeft, 27 + 24 * k, 120, 22);
}

void KnobStrip::refreshKey()
{
    if (! drum || triggerButtons.isEmpty())
        return;
    tools->refresh();
    static constexpr const char* tomNames[] = { "Low tom", "Mid tom", "High tom" };
    auto moved = false;
    for (int k = 0; k < triggerButtons.size(); ++k)
    {
        const auto key = processor.getSetup().getKey (PlayerSetup::firstKeyOf (drum->index) + (size_t) k);
        const juce::String name = triggerButtons.size() == 1 ? "Trigger" : tomNames[k];
        const auto text = key == PlayerSetup::noKey ? name : name + " (" + ParameterText::noteName (key) + ")";
        if (triggerButtons[k]->getButtonText() != text)
        {
            triggerButtons[k]->setButtonText (text);
            moved = true;
        }
    }
    if (moved)
        placeTriggerButtons();
}

// The click plays nothing of its own: the drum sounded as the button went down.
void KnobStrip::buttonClicked (juce::Button*) {}

void KnobStrip::buttonStateChanged (juce::Button* button)
{
    if (! drum || ! button->isDown())
        return;
    if (const auto k = triggerButtons.indexOf (dynamic_cast<juce::TextButton*> (button)); k >= 0)
        processor.trigger (PlayerSetup::firstKeyOf (drum->index) + (size_t) k, 1.0f);
}
