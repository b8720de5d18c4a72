#include "Components/LabeledSlider.h"

LabeledSlider::LabeledSlider (juce::String name, juce::AudioProcessorValueTreeState& apvts, juce::String parameterId)
    : label (name, name)
{
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, true, 0, 0);
    addAndMakeVisible (slider);

    label.setColour (juce::Label::textColourId, juce::Colours::white);
    label.setJustificationType (juce::Justification::centred);
    label.setFont (juce::Font (15.0f, juce::Font::plain));

    attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (apvts, parameterId, slider);
    addAndMakeVisible (label);
}

LabeledSlider::~LabeledSlider() = default;

void LabeledSlider::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::grey);
}

void LabeledSlider::resized()
{
    slider.setBounds (0, 0, 75, 50);
    label.setBounds (0, 50, 75, 25);
}
