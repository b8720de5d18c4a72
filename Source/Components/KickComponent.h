#pragma once

#include "Components/LabeledSlider.h"
#include "PluginProcessor.h"

// The kick strip: a heading, one knob per parameter, and a trigger button
// that plays the drum the moment it goes down. Message thread only.
class KickComponent : public juce::Component, public juce::Button::Listener
{
public:
    KickComponent (TamborixAudioProcessor& processor, juce::AudioProcessorValueTreeState& apvts);
    ~KickComponent() override;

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
    LabeledSlider driveSlider;
    LabeledSlider noiseSlider;
    LabeledSlider shapeSlider;
    LabeledSlider fmSlider;
    LabeledSlider impactSlider;
    juce::TextButton triggerButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KickComponent)
};
