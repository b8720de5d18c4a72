#pragma once

#include "Components/LabeledSlider.h"
#include "PluginProcessor.h"

// The wood block strip: a heading, one knob per parameter, and a trigger button
// that plays the drum the moment it goes down. Message thread only.
class WoodComponent : public juce::Component, public juce::Button::Listener
{
public:
    WoodComponent (TamborixAudioProcessor& processor, juce::AudioProcessorValueTreeState& apvts);
    ~WoodComponent() override;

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
    LabeledSlider cutoffSlider;
    LabeledSlider ratioM1Slider;
    LabeledSlider ratioM2Slider;
    LabeledSlider reverbSlider;
    LabeledSlider reverbSizeSlider;
    juce::TextButton triggerButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WoodComponent)
};
