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

    // A slider whose own text box (a typed value) gives the keys back to
    // the editor as returnKeysToEditor does; the box is made again whenever
    // the slider's looks change, and each new one is hooked.
    class TypableSlider : public juce::Slider
    {
    public:
        TypableSlider() { hookTextBox(); }
        TypableSlider (SliderStyle style, TextEntryBoxPosition box)
            : juce::Slider (style, box)
        {
            hookTextBox();
        }

        void lookAndFeelChanged() override
        {
            juce::Slider::lookAndFeelChanged();
            hookTextBox();
        }

        // True while a typed value is being taken (from the box's showing
        // until just after it goes): a change then is a typed one, a step of
        // its own.
        bool isTyped() const noexcept { return typed; }

    private:
        void hookTextBox()
        {
            for (auto* child : getChildren())
                if (auto* box = dynamic_cast<juce::Label*> (child))
                {
                    returnKeysToEditor (*box);
                    auto giveKeysBack = box->onEditorHide;
                    box->onEditorShow = [this]
                    {
                        typed = true;
                    };
                    // The typed value is taken just after the box goes: the
                    // flag holds until then.
                    box->onEditorHide = [this, giveKeysBack]
                    {
                        giveKeysBack();
                        juce::MessageManager::callAsync ([slider = juce::Component::SafePointer<TypableSlider> (this)]
                                                         {
                                                             if (slider != nullptr)
                                                                 slider->typed = false;
                                                         });
                    };
                }
        }

        bool typed = false;
    };

    // Drum strips put their trigger button at fixed panel coordinates, wide
    // enough for its caption.
    inline constexpr int triggerLeft = 850;

    inline void placeTriggerButton (juce::TextButton& button)
    {
        button.setBounds (triggerLeft, 40, button.getBestWidthForHeight (40), 40);
    }
} // namespace PanelLayout
