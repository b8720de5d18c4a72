#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The looks and places every strip of the editor shares (see KnobStrip).
namespace PanelLayout
{
    inline void styleHeading (juce::Label& heading)
    {
        heading.setColour (juce::Label::textColourId, juce::Colours::white);
        heading.setJustificationType (juce::Justification::centred);
        heading.setFont (juce::Font (22.0f, juce::Font::plain));

        // A heading spans its strip's top row, where controls may sit too:
        // clicks go through it to them.
        heading.setInterceptsMouseClicks (false, false);
    }

    // Drum strips put their trigger button at fixed panel coordinates, wide
    // enough for its caption.
    inline constexpr int triggerLeft = 850;

    inline void placeTriggerButton (juce::TextButton& button)
    {
        button.setBounds (triggerLeft, 40, button.getBestWidthForHeight (40), 40);
    }
} // namespace PanelLayout
