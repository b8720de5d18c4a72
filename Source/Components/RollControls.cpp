/*
 * Wires a slider and two buttons to the processor's Rolls object, which holds the amount and the
 * last roll, so no copy of either is kept here. User input goes out through the callbacks set in
 * the constructor, and refresh() brings the held state back to the controls.
 */
#include "Components/RollControls.h"

RollControls::RollControls (TamborixAudioProcessor& audioProcessor)
    : processor (audioProcessor)
{
    amount.setRange (0.0, 1.0, 0.01);
    amount.setNumDecimalPlacesToDisplay (2);
    amount.setTextBoxStyle (juce::Slider::TextBoxRight, false, 40, 22);
    amount.setColour (juce::Slider::textBoxTextColourId, juce::Colours::white);
    amount.setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    amount.setDoubleClickReturnValue (true, Rolls::defaultAmount);
    amount.setTooltip ("How far a roll goes: a little from each setting (subtle, 0) to anywhere in its range (wild, 1); the renderer's --amount takes the same number");
    amount.onValueChange = [this]
    {
        processor.getRolls().setAmount ((float) amount.getValue());
    };

    againButton.setTooltip ("The last roll again, with a new chance");
    againButton.onClick = [this]
    {
        processor.getRolls().rollAgain (juce::Random::getSystemRandom().nextInt64());
    };
    rollButton.setTooltip ("Roll the eight drums (not the locked ones) and the global effects");
    rollButton.onClick = [this]
    {
        // The seed is drawn afresh for each click. Refreshing at once lets "Again" follow the new
        // last scope without waiting for the timer.
        processor.getRolls().roll (Rolls::Scope::kit, juce::Random::getSystemRandom().nextInt64());
        refresh();
    };

    for (auto* label : { &subtleLabel, &wildLabel })
    {
        label->setColour (juce::Label::textColourId, juce::Colours::white);
        label->setFont (juce::Font (14.0f));
    }
    subtleLabel.setJustificationType (juce::Justification::centredRight);
    wildLabel.setJustificationType (juce::Justification::centredLeft);

    for (auto* c : std::initializer_list<juce::Component*> { &subtleLabel, &amount, &wildLabel, &againButton, &rollButton })
        addAndMakeVisible (c);
    refresh();
}

RollControls::~RollControls() = default;

// 490 x 40 in the layout.
void RollControls::resized()
{
    // Fixed positions that fill the width: 10 pixels are left before each button, and the last
    // ends at 370 + 120 = 490.
    subtleLabel.setBounds (0, 0, 55, 40);
    amount.setBounds (55, 0, 160, 40);
    wildLabel.setBounds (215, 0, 40, 40);
    againButton.setBounds (265, 0, 95, 40);
    rollButton.setBounds (370, 0, 120, 40);
}

void RollControls::refresh()
{
    const auto held = (double) processor.getRolls().getAmount();
    // The tolerance absorbs the float rounding of the stored amount: 0.35 comes back about 6e-9
    // lower. A held mouse button keeps the timer from moving the slider mid-drag, and without a
    // notification the value isn't written back to Rolls.
    if (std::abs (amount.getValue() - held) > 1.0e-6 && ! amount.isMouseButtonDown())
        amount.setValue (held, juce::dontSendNotification);
    againButton.setEnabled (processor.getRolls().getLastScope().has_value());
}
