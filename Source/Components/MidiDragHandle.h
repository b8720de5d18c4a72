#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// "Drag MIDI": a handle that a person drags out of the window onto a DAW's
// track. The drag starts once the pointer has moved a few pixels with the
// button down; makeFile then writes the file to offer (an empty File, and
// nothing is dragged, when it cannot), and the window system's drag of
// files carries it (XDND on Linux). Message thread only.
class MidiDragHandle : public juce::Component, public juce::SettableTooltipClient
{
public:
    std::function<juce::File()> makeFile;
    std::function<void (const juce::File&)> onDropped; // after the drag ends, dropped or not

    MidiDragHandle();

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;

private:
    bool dragging = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiDragHandle)
};
