#pragma once

#include "Components/LabeledSlider.h"
#include "PluginProcessor.h"

// The hi-hat strip: a heading, one knob per parameter, and a trigger button
// that plays the drum the moment it goes down. Message thread only.
class HiHatComponent : public juce::Component, public juce::Button::Listener
{
public:
    HiHatComponent (TamborixAudioProcessor& processor, juce::AudioProcessorValueTreeState& apvts);
    ~HiHatComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;
    void buttonStateChanged (juce::Button* button) override;

private:
    TamborixAudioProcessor& processor;
    juce::Label titleLabel;
    LabeledSlider levelSlider;
    LabeledSlider decaySlider;
    LabeledSlider driveSlider;
    LabeledSlider noiseSlider;
    LabeledSlider shapeSlider;
    LabeledSlider delaySlider;
    LabeledSlider delayLevelSlider;
    LabeledSlider delayFeedbackSlider;
    juce::TextButton triggerButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HiHatComponent)
};
