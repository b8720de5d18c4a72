#include "Components/LabeledSlider.h"

namespace
{
    constexpr float nameFontSize = 15.0f, smallestFontSize = 10.0f;
    constexpr int cellWidth = 75, knobHeight = 50, nameHeight = 25;
} // namespace

LabeledSlider::LabeledSlider (juce::String labelText, juce::AudioProcessorValueTreeState& apvts, juce::String parameterId)
    : name (labelText)
    , label (labelText, labelText)
{
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, true, 0, 0);
    slider.setTitle (labelText);
    addAndMakeVisible (slider);

    label.setColour (juce::Label::textColourId, juce::Colours::white);
    label.setJustificationType (juce::Justification::centred);
    label.setFont (juce::Font (fontSizeToFit (labelText, cellWidth), juce::Font::plain));
    label.setInterceptsMouseClicks (false, false);
    label.setAccessible (false); // the knob carries the name and the value

    attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (apvts, parameterId, slider);
    if (auto* parameter = apvts.getParameter (parameterId))
        slider.setDoubleClickReturnValue (true, parameter->convertFrom0to1 (parameter->getDefaultValue()));

    slider.addListener (this);
    slider.addMouseListener (this, false);
    addAndMakeVisible (label);
}

LabeledSlider::~LabeledSlider() { slider.removeListener (this); }

float LabeledSlider::fontSizeToFit (const juce::String& text, int width)
{
    auto size = nameFontSize;
    while (size > smallestFontSize && juce::Font (size, juce::Font::plain).getStringWidthFloat (text) > (float) width - 4.0f)
        size -= 0.5f;
    return size;
}

void LabeledSlider::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::grey);
}

void LabeledSlider::resized()
{
    slider.setBounds (0, 0, cellWidth, knobHeight);
    label.setBounds (0, knobHeight, cellWidth, nameHeight);
}

void LabeledSlider::mouseEnter (const juce::MouseEvent&)
{
    hovering = true;
    showNameOrValue();
}

void LabeledSlider::mouseExit (const juce::MouseEvent&)
{
    hovering = false;
    showNameOrValue();
}
void LabeledSlider::sliderValueChanged (juce::Slider*) { showNameOrValue(); }

void LabeledSlider::sliderDragStarted (juce::Slider*)
{
    dragging = true;
    showNameOrValue();
}

void LabeledSlider::sliderDragEnded (juce::Slider*)
{
    dragging = false;
    showNameOrValue();
}

void LabeledSlider::showNameOrValue()
{
    const auto showValue = dragging || hovering;
    const auto text = showValue ? slider.getTextFromValue (slider.getValue()) : name;
    if (text != label.getText())
    {
        label.setFont (juce::Font (fontSizeToFit (text, cellWidth), juce::Font::plain));
        label.setText (text, juce::dontSendNotification);
    }
}
