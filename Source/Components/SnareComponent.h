#pragma once

#include "Components/LabeledSlider.h"
#include "PluginProcessor.h"

// The snare strip: a heading, one knob per parameter, and a trigger button
// that plays the drum the moment it goes down. Message thread only.
class SnareComponent : public juce::Component, public juce::Button::Listener
{
public:
    SnareComponent (TamborixAudioProcessor& processor, juce::AudioProcessorValueTreeState& apvts);
    ~SnareComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;
    void buttonStateChanged (juce::Button* button) override;

private:
    TamborixAudioProcessor& processor;
    juce::Label titleLabel;
    LabeledSlider tuneSlider;
    LabeledSlider levelSlider;
    LabeledSlider decaySlider;
    LabeledSlider shapeSlider;
    LabeledSlider driveSlider;
    LabeledSlider noiseSlider;
    LabeledSlider verbSlider;
    LabeledSlider verbSizeSlider;
    LabeledSlider gateSlider;
    LabeledSlider impactSlider;
    LabeledSlider fmSlider;
    juce::TextButton triggerButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SnareComponent)
};
