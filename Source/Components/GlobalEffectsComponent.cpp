#include "Components/GlobalEffectsComponent.h"

#include "Components/PanelLayout.h"

GlobalEffectsComponent::GlobalEffectsComponent (TamborixAudioProcessor& processor, juce::AudioProcessorValueTreeState& apvts)
    : titleLabel ("Global Effects", "Global Effects")
    , delaySlider ("Delay", apvts, "GLOBAL_DELAY")
    , delayLevelSlider ("Delay Level", apvts, "GLOBAL_DELAY_LEVEL")
    , delayFeedbackSlider ("Delay Feedback", apvts, "GLOBAL_DELAY_FEEDBACK")
    , cutoffSlider ("Cutoff", apvts, "GLOBAL_CUTOFF")
    , resonanceSlider ("Resonance", apvts, "GLOBAL_RES")
    , saturationSlider ("Saturation", apvts, "GLOBAL_SATURATION_LEVEL")
    , kitSelector (processor)
{
    addAndMakeVisible (delaySlider);
    addAndMakeVisible (delayLevelSlider);
    addAndMakeVisible (delayFeedbackSlider);
    addAndMakeVisible (cutoffSlider);
    addAndMakeVisible (resonanceSlider);
    addAndMakeVisible (saturationSlider);

    PanelLayout::styleHeading (titleLabel);
    addAndMakeVisible (titleLabel);
    addAndMakeVisible (kitSelector);
}

GlobalEffectsComponent::~GlobalEffectsComponent() = default;

void GlobalEffectsComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::grey);
}

void GlobalEffectsComponent::resized()
{
    PanelLayout::layOut (getLocalBounds(), titleLabel, { &delaySlider, &delayLevelSlider, &delayFeedbackSlider, &cutoffSlider, &resonanceSlider, &saturationSlider });

    // Where the drum strips have their trigger buttons, level with them.
    kitSelector.setBounds (470, 44, 520, 32);
}
