#include "Components/KickComponent.h"

#include "Components/PanelLayout.h"

KickComponent::KickComponent (TamborixAudioProcessor& audioProcessor, juce::AudioProcessorValueTreeState& apvts)
    : processor (audioProcessor)
    , titleLabel ("Kick", "Kick Drum")
    , tuneSlider ("Tune", apvts, "KICK_NOTE")
    , levelSlider ("Level", apvts, "KICK_LEVEL")
    , decaySlider ("Decay", apvts, "KICK_DECAY")
    , driveSlider ("Drive", apvts, "KICK_DRIVE")
    , noiseSlider ("Noise", apvts, "KICK_NOISE")
    , shapeSlider ("Shape", apvts, "KICK_SHAPE")
    , fmSlider ("FM", apvts, "KICK_FM")
    , impactSlider ("Impact", apvts, "KICK_IMPACT")
    , triggerButton ("Trigger (C2)")
{
    addAndMakeVisible (tuneSlider);
    addAndMakeVisible (levelSlider);
    addAndMakeVisible (decaySlider);
    addAndMakeVisible (driveSlider);
    addAndMakeVisible (noiseSlider);
    addAndMakeVisible (shapeSlider);
    addAndMakeVisible (fmSlider);
    addAndMakeVisible (impactSlider);
    addAndMakeVisible (triggerButton);

    PanelLayout::styleHeading (titleLabel);
    addAndMakeVisible (titleLabel);

    // JUCE reports the click on the press, so a release never flashes the
    // button back into its down state (which would play the drum again).
    triggerButton.setTriggeredOnMouseDown (true);
    triggerButton.addListener (this);
}

KickComponent::~KickComponent() = default;

void KickComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::grey);
}

void KickComponent::resized()
{
    PanelLayout::layOut (getLocalBounds(), titleLabel, { &tuneSlider, &levelSlider, &decaySlider, &shapeSlider, &impactSlider, &noiseSlider, &fmSlider, &driveSlider });
    PanelLayout::placeTriggerButton (triggerButton);
}

// The click plays nothing of its own: the drum sounded as the button went down.
void KickComponent::buttonClicked (juce::Button*) {}

void KickComponent::buttonStateChanged (juce::Button* button)
{
    if (button->isDown())
        processor.triggerKick (1.0f);
}
