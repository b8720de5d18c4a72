#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The layout every strip of the editor shares: a heading across the top 25
// pixels, then 75-pixel knob cells from the left in row order.
namespace PanelLayout
{
    inline void styleHeading (juce::Label& heading)
    {
        heading.setColour (juce::Label::textColourId, juce::Colours::white);
        heading.setJustificationType (juce::Justification::centred);
        heading.setFont (juce::Font (22.0f, juce::Font::plain));
    }

    inline void layOut (juce::Rectangle<int> area, juce::Label& heading, std::initializer_list<juce::Component*> knobsInRowOrder)
    {
        heading.setBounds (area.removeFromTop (25));

        for (auto* knob : knobsInRowOrder)
            knob->setBounds (area.removeFromLeft (75));
    }

    // Drum strips put their trigger button at fixed panel coordinates, wide
    // enough for its caption.
    inline void placeTriggerButton (juce::TextButton& button)
    {
        button.setBounds (850, 40, button.getBestWidthForHeight (40), 40);
    }
} // namespace PanelLayout
