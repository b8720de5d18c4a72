#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "Edit/EditHistory.h"

// The editor's one control: a rotary knob bound to one parameter, with its
// name underneath. Range, step, skew, value and its text all come from the
// parameter through the attachment. While the pointer is over the knob or
// drags it, the name gives way to the value with its unit; a double-click
// returns the parameter to its default; a double-click on the name lets a
// value be typed ("250 ms", "7.5 kHz"). Each is one step of the history: a
// press to its release, a burst of wheel turns, a typed value. Screen
// readers get the name as the knob's title and the value as its text.
// Message thread only.
class LabeledSlider : public juce::Component, private juce::Slider::Listener
{
public:
    LabeledSlider (juce::String name, juce::AudioProcessorValueTreeState& apvts, juce::String parameterId, EditHistory& history);
    ~LabeledSlider() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

    juce::Slider& getSlider() noexcept { return slider; }
    juce::Label& getNameLabel() noexcept { return label; }
    juce::String getParameterId() const { return parameter != nullptr ? parameter->getParameterID() : juce::String(); }

    // The name, or the value while the knob is hovered or dragged.
    juce::String getShownText() const { return label.getText(); }

    // Sets the parameter from typed text, as one step; false when the text
    // is no value of it.
    bool setFromText (const juce::String& text);

    // The font size of the name: 15, or smaller so that the whole name fits.
    static float fontSizeToFit (const juce::String& name, int width);

private:
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;
    void showNameOrValue();
    int labelWidth() const; // the cell's width: what the name has to fit in

    // A slider that tells its wheel turns (each a gesture of its own in
    // JUCE) from a press, so a burst of them makes one step.
    struct Knob : juce::Slider
    {
        void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override
        {
            turning = true;
            juce::Slider::mouseWheelMove (e, wheel);
            turning = false;
        }
        bool turning = false;
    };

    juce::String name;
    juce::RangedAudioParameter* parameter = nullptr;
    EditHistory& history;
    Knob slider;
    juce::Label label;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment; // destroyed before the slider
    bool dragging = false, hovering = false;                                          // the pointer's, on the knob

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LabeledSlider)
};
