#include "Components/SnareComponent.h"

#include "Components/PanelLayout.h"

SnareComponent::SnareComponent (TamborixAudioProcessor& audioProcessor, juce::AudioProcessorValueTreeState& apvts)
    : processor (audioProcessor)
    , titleLabel ("Snare", "Snare Drum")
    , tuneSlider ("Tune", apvts, "SNARE_NOTE")
    , levelSlider ("Level", apvts, "SNARE_LEVEL")
    , decaySlider ("Decay", apvts, "SNARE_DECAY")
    , shapeSlider ("Shape", apvts, "SNARE_SHAPE")
    , driveSlider ("Drive", apvts, "SNARE_DRIVE")
    , noiseSlider ("Noise", apvts, "SNARE_NOISE")
    , verbSlider ("Verb", apvts, "SNARE_REVERB")
    , verbSizeSlider ("Verb Size", apvts, "SNARE_REVERB_SIZE")
    , gateSlider ("Gate", apvts, "SNARE_GATE_THRESHOLD")
    , impactSlider ("Impact", apvts, "SNARE_IMPACT")
    , fmSlider ("FM", apvts, "SNARE_FM")
    , triggerButton ("Trigger (D2)")
{
    addAndMakeVisible (tuneSlider);
    addAndMakeVisible (levelSlider);
    addAndMakeVisible (decaySlider);
    addAndMakeVisible (shapeSlider);
    addAndMakeVisible (driveSlider);
    addAndMakeVisible (noiseSlider);
    addAndMakeVisible (verbSlider);
    addAndMakeVisible (verbSizeSlider);
    addAndMakeVisible (gateSlider);
    addAndMakeVisible (impactSlider);
    addAndMakeVisible (fmSlider);
    addAndMakeVisible (triggerButton);

    PanelLayout::styleHeading (titleLabel);
    addAndMakeVisible (titleLabel);

    // JUCE reports the click on the press, so a release never flashes the
    // button back into its down state (which would play the drum again).
    triggerButton.setTriggeredOnMouseDown (true);
    triggerButton.addListener (this);
}

SnareComponent::~SnareComponent() = default;

void SnareComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::grey);
}

void SnareComponent::resized()
{
    PanelLayout::layOut (getLocalBounds(), titleLabel, { &tuneSlider, &levelSlider, &decaySlider, &shapeSlider, &driveSlider, &impactSlider, &noiseSlider, &fmSlider, &verbSlider, &verbSizeSlider, &gateSlider });
    PanelLayout::placeTriggerButton (triggerButton);
}

// The click plays nothing of its own: the drum sounded as the button went down.
void SnareComponent::buttonClicked (juce::Button*) {}

void SnareComponent::buttonStateChanged (juce::Button* button)
{
    if (button->isDown())
        processor.triggerSnare (1.0f);
}
