#pragma once

#include "Components/PanelLayout.h"

// A value in a box, as a drum machine's tempo is: a drag (right or up) moves
// it from where it was, by perPixel a pixel (finePerPixel with Shift held);
// a wheel notch moves it by wheelStep (fineWheelStep with Shift); a click
// that does not move opens the box for typing, where text that is no number
// is refused. Each drag, each turn of the
// wheel and each typed value reaches onDragStart, onValueChange and
// onDragEnd as a slider's gestures do; after typing, the keys go back to
// the editor.
class DragBox : public PanelLayout::TypableSlider
{
public:
    struct Steps
    {
        double perPixel, finePerPixel, wheelStep, fineWheelStep;
    };

    // Shown as prefix, the value and suffix: "Swing 62 %", "120.0 BPM".
    DragBox (Steps steps, const juce::String& prefix, const juce::String& suffix);

    // The number a typed text holds, with or without the prefix and the
    // suffix ("127", "127.5 BPM", "Swing 62 %"), or nothing when it holds
    // none.
    static std::optional<double> numberIn (const juce::String& text, const juce::String& prefix, const juce::String& suffix);

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

private:
    double getValueFromText (const juce::String& text) override;
    juce::String getTextFromValue (double value) override;

    Steps steps;
    juce::String prefix, suffix;
    std::unique_ptr<ScopedDragNotification> drag; // while a drag moves it
    juce::Point<float> lastPosition;
    double unsnapped = 0.0, wheelNotches = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DragBox)
};
