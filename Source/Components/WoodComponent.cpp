#include "Components/WoodComponent.h"

#include "Components/PanelLayout.h"

WoodComponent::WoodComponent (TamborixAudioProcessor& audioProcessor, juce::AudioProcessorValueTreeState& apvts)
    : processor (audioProcessor)
    , titleLabel ("Wood", "Wood Block")
    , tuneSlider ("Tune", apvts, "WOOD_NOTE")
    , levelSlider ("Level", apvts, "WOOD_LEVEL")
    , decaySlider ("Decay", apvts, "WOOD_DECAY")
    , shapeSlider ("Shape", apvts, "WOOD_SHAPE")
    , cutoffSlider ("Filter Cutoff", apvts, "WOOD_CUTOFF")
    , ratioM1Slider ("FM M1 Ratio", apvts, "WOOD_FM_RATIO_M1")
    , ratioM2Slider ("FM M2 Ratio", apvts, "WOOD_FM_RATIO_M2")
    , reverbSlider ("Reverb", apvts, "WOOD_REVERB")
    , reverbSizeSlider ("Reverb Size", apvts, "WOOD_REVERB_SIZE")
    , triggerButton ("Trigger (G2)")
{
    addAndMakeVisible (tuneSlider);
    addAndMakeVisible (levelSlider);
    addAndMakeVisible (decaySlider);
    addAndMakeVisible (shapeSlider);
    addAndMakeVisible (cutoffSlider);
    addAndMakeVisible (ratioM1Slider);
    addAndMakeVisible (ratioM2Slider);
    addAndMakeVisible (reverbSlider);
    addAndMakeVisible (reverbSizeSlider);
    addAndMakeVisible (triggerButton);

    PanelLayout::styleHeading (titleLabel);
    addAndMakeVisible (titleLabel);

    // JUCE reports the click on the press, so a release never flashes the
    // button back into its down state (which would play the drum again).
    triggerButton.setTriggeredOnMouseDown (true);
    triggerButton.addListener (this);
}

WoodComponent::~WoodComponent() = default;

void WoodComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::grey);
}

void WoodComponent::resized()
{
    PanelLayout::layOut (getLocalBounds(), titleLabel, { &tuneSlider, &levelSlider, &decaySlider, &shapeSlider, &cutoffSlider, &ratioM1Slider, &ratioM2Slider, &reverbSlider, &reverbSizeSlider });
    PanelLayout::placeTriggerButton (triggerButton);
}

// The click plays nothing of its own: the drum sounded as the button went down.
void WoodComponent::buttonClicked (juce::Button*) {}

void WoodComponent::buttonStateChanged (juce::Button* button)
{
    if (button->isDown())
        processor.triggerWood (1.0f);
}
