#include "Components/HiHatComponent.h"

#include "Components/PanelLayout.h"

HiHatComponent::HiHatComponent (TamborixAudioProcessor& audioProcessor, juce::AudioProcessorValueTreeState& apvts)
    : processor (audioProcessor)
    , titleLabel ("HiHat", "HiHat")
    , levelSlider ("Level", apvts, "HIHAT_LEVEL")
    , decaySlider ("Decay", apvts, "HIHAT_DECAY")
    , driveSlider ("Drive", apvts, "HIHAT_DRIVE")
    , noiseSlider ("Noise", apvts, "HIHAT_NOISE")
    , shapeSlider ("Shape", apvts, "HIHAT_SHAPE")
    , delaySlider ("Delay", apvts, "HIHAT_DELAY")
    , delayLevelSlider ("Delay Level", apvts, "HIHAT_DELAY_LEVEL")
    , delayFeedbackSlider ("Delay Feedback", apvts, "HIHAT_DELAY_FEEDBACK")
    , triggerButton ("Trigger (F#2)")
{
    addAndMakeVisible (levelSlider);
    addAndMakeVisible (decaySlider);
    addAndMakeVisible (driveSlider);
    addAndMakeVisible (noiseSlider);
    addAndMakeVisible (shapeSlider);
    addAndMakeVisible (delaySlider);
    addAndMakeVisible (delayLevelSlider);
    addAndMakeVisible (delayFeedbackSlider);
    addAndMakeVisible (triggerButton);

    PanelLayout::styleHeading (titleLabel);
    addAndMakeVisible (titleLabel);

    // JUCE reports the click on the press, so a release never flashes the
    // button back into its down state (which would play the drum again).
    triggerButton.setTriggeredOnMouseDown (true);
    triggerButton.addListener (this);
}

HiHatComponent::~HiHatComponent() = default;

void HiHatComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::grey);
}

void HiHatComponent::resized()
{
    PanelLayout::layOut (getLocalBounds(), titleLabel, { &levelSlider, &decaySlider, &shapeSlider, &noiseSlider, &driveSlider, &delaySlider, &delayLevelSlider, &delayFeedbackSlider });
    PanelLayout::placeTriggerButton (triggerButton);
}

// The click plays nothing of its own: the drum sounded as the button went down.
void HiHatComponent::buttonClicked (juce::Button*) {}

void HiHatComponent::buttonStateChanged (juce::Button* button)
{
    if (button->isDown())
        processor.triggerHiHat (1.0f);
}
