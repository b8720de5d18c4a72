#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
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

    // When a label's text box goes (a typed value ends), the keys go back to
    // the editor's own shortcuts (undo, redo): otherwise nothing holds them,
    // and the window that holds the editor (a host's, the standalone app's)
    // takes them instead.
    inline void returnKeysToEditor (juce::Label& label)
    {
        label.onEditorHide = [&label]
        {
            if (auto* editor = label.findParentComponentOfClass<juce::AudioProcessorEditor>(); editor != nullptr && editor->isShowing())
                editor->grabKeyboardFocus();
        };
    }

    // Drum strips put their trigger button at fixed panel coordinates, wide
    // enough for its caption.
    inline constexpr int triggerLeft = 850;

    inline void placeTriggerButton (juce::TextButton& button)
    {
        button.setBounds (triggerLeft, 40, button.getBestWidthForHeight (40), 40);
    }
} // namespace PanelLayout
