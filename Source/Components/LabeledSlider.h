#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

// The editor's one control: a rotary knob bound to one parameter, with its
// name underneath. Range, step, skew and value all come from the parameter
// through the attachment. Message thread only.
class LabeledSlider : public juce::Component
{
public:
    LabeledSlider (juce::String name, juce::AudioProcessorValueTreeState& apvts, juce::String parameterId);
    ~LabeledSlider() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    juce::Slider slider;
    juce::Label label;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment; // destroyed before the slider

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LabeledSlider)
};
