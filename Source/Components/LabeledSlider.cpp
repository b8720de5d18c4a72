#include "Components/LabeledSlider.h"

#include "Components/PanelLayout.h"
#include "Util/ParameterText.h"

namespace
{
    // A name that does not fit one line at 12 points takes two lines at 12
    // (the label holds two), rather than a font too small to read once the
    // window is scaled down.
    constexpr float nameFontSize = 15.0f, smallestOneLineSize = 12.0f, twoLineSize = 12.0f, smallestFontSize = 10.0f;
    constexpr int cellWidth = 75, knobHeight = 50, nameHeight = 25; // a cell's width until a strip gives it another
} // namespace

LabeledSlider::LabeledSlider (juce::String labelText, juce::AudioProcessorValueTreeState& apvts, juce::String parameterId, EditHistory& editHistory)
    : name (labelText)
    , parameter (apvts.getParameter (parameterId))
    , history (editHistory)
    , label (labelText, labelText)
{
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, true, 0, 0);
    slider.setTitle (labelText);
    addAndMakeVisible (slider);

    label.setColour (juce::Label::textColourId, juce::Colours::white);
    label.setJustificationType (juce::Justification::centred);
    label.setBorderSize ({ 0, 3, 0, 3 });
    label.setMinimumHorizontalScale (1.0f); // wrapped, never squeezed
    label.setFont (juce::Font (fontSizeToFit (labelText, cellWidth), juce::Font::plain));
    label.setAccessible (false); // the knob carries the name and the value

    // A double-click on the name opens it for a value, shown as it is now.
    label.setEditable (false, true, false);
    label.setTooltip ("Double-click to type a value");
    label.onEditorShow = [this]
    {
        if (auto* editor = label.getCurrentTextEditor())
        {
            editor->setText (slider.getTextFromValue (slider.getValue()), false);
            editor->selectAll();
        }
    };
    PanelLayout::returnKeysToEditor (label);
    label.onTextChange = [this]
    {
        setFromText (label.getText());
        label.setText ({}, juce::dontSendNotification); // shown anew below
        showNameOrValue();
    };

    attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (apvts, parameterId, slider);
    if (parameter != nullptr)
        slider.setDoubleClickReturnValue (true, parameter->convertFrom0to1 (parameter->getDefaultValue()));

    slider.addListener (this);
    slider.addMouseListener (this, false);
    addAndMakeVisible (label);
}

LabeledSlider::~LabeledSlider() { slider.removeListener (this); }

float LabeledSlider::fontSizeToFit (const juce::String& text, int width)
{
    const auto fits = [&] (float size, const juce::String& line)
    {
        return juce::Font (size, juce::Font::plain).getStringWidthFloat (line) <= (float) width - 6.0f;
    };
    auto size = nameFontSize;
    while (size > smallestOneLineSize && ! fits (size, text))
        size -= 0.5f;
    if (fits (size, text))
        return size;

    // Two lines, split at the space nearest the middle.
    const auto middle = text.length() / 2;
    auto split = -1;
    for (int i = 0; i < text.length(); ++i)
        if (text[i] == ' ' && (split < 0 || std::abs (i - middle) < std::abs (split - middle)))
            split = i;
    if (split > 0 && fits (twoLineSize, text.substring (0, split)) && fits (twoLineSize, text.substring (split + 1)))
        return twoLineSize;

    while (size > smallestFontSize && ! fits (size, text))
        size -= 0.5f;
    return size;
}

void LabeledSlider::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::grey);
}

void LabeledSlider::resized()
{
    slider.setBounds (0, 0, getWidth(), knobHeight);
    label.setBounds (0, knobHeight, getWidth(), nameHeight);
    label.setFont (juce::Font (fontSizeToFit (label.getText(), labelWidth()), juce::Font::plain));
}

int LabeledSlider::labelWidth() const { return getWidth() > 0 ? getWidth() : cellWidth; }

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

bool LabeledSlider::setFromText (const juce::String& text)
{
    if (parameter == nullptr)
        return false;
    // A bare number is read in the unit the knob shows now.
    const auto value = ParameterText::fromText (ParameterText::unitOf (parameter->getParameterID()), text, slider.getTextFromValue (slider.getValue()));
    if (! value)
        return false;

    const auto& range = parameter->getNormalisableRange();
    const auto normalised = parameter->convertTo0to1 (juce::jlimit (range.start, range.end, *value));
    history.record (parameter->getName (64), EditHistory::Scope::parameter (parameter->getParameterID()), [&]
                    {
                        parameter->beginChangeGesture();
                        parameter->setValueNotifyingHost (normalised);
                        parameter->endChangeGesture();
                    });
    return true;
}

// The attachment's gesture (JUCE nests a double-click's inside the press's)
// is the history's step; wheel turns share a merge key, so a burst joins.
void LabeledSlider::sliderDragStarted (juce::Slider*)
{
    if (parameter != nullptr)
        history.beginStep (parameter->getName (64), EditHistory::Scope::parameter (parameter->getParameterID()),
                           slider.turning ? "wheel " + parameter->getParameterID() : juce::String());
    dragging = true;
    showNameOrValue();
}

void LabeledSlider::sliderDragEnded (juce::Slider*)
{
    if (parameter != nullptr)
        history.endStep();
    dragging = false;
    showNameOrValue();
}

void LabeledSlider::showNameOrValue()
{
    const auto showValue = dragging || hovering;
    const auto text = showValue ? slider.getTextFromValue (slider.getValue()) : name;
    if (text != label.getText())
    {
        label.setFont (juce::Font (fontSizeToFit (text, labelWidth()), juce::Font::plain));
        label.setText (text, juce::dontSendNotification);
    }
}
