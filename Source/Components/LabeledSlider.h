#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

// The editor's one control: a rotary knob bound to one parameter, with its
// name underneath. Range, step, skew, value and its text all come from the
// parameter through the attachment. While the pointer is over the knob or
// drags it, the name gives way to the value with its unit; a double-click
// returns the parameter to its default. Screen readers get the name as the
// knob's title and the value as its text. Message thread only.
class LabeledSlider : public juce::Component, private juce::Slider::Listener
{
public:
    LabeledSlider (juce::String name, juce::AudioProcessorValueTreeState& apvts, juce::String parameterId);
    ~LabeledSlider() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

    juce::Slider& getSlider() noexcept { return slider; }

    // The name, or the value while the knob is hovered or dragged.
    juce::String getShownText() const { return label.getText(); }

    // The font size of the name: 15, or smaller so that the whole name fits.
    static float fontSizeToFit (const juce::String& name, int width);

private:
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;
    void showNameOrValue();

    juce::String name;
    juce::Slider slider;
    juce::Label label;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment; // destroyed before the slider
    bool dragging = false, hovering = false;                                          // the pointer's, on the knob

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LabeledSlider)
};
