/*
 * Paints the handle and turns a press and a move on it into one drag of a file out to another
 * program. mouseDown clears a flag; the first mouseDrag far enough from the press sets it, has
 * makeFile produce the file and hands its path to JUCE. When that drag is over, the same file goes
 * to onDropped. The owner sets both callbacks, and either may be empty.
 */
#include "Components/MidiDragHandle.h"

namespace
{
    constexpr int dragStartPixels = 4;
} // namespace

MidiDragHandle::MidiDragHandle()
{
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    setTooltip ("Drag this onto a DAW's track: the shown pattern as a MIDI file, for the bars chosen beside it");
}

void MidiDragHandle::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat().reduced (1.0f);
    g.setColour (juce::Colour (0xff2c3136));
    g.fillRoundedRectangle (area, 4.0f);
    g.setColour (juce::Colours::orange);
    g.drawRoundedRectangle (area, 4.0f, 1.5f);

    // A grip of dots at the left, then the name.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 2; ++column)
            g.fillEllipse (8.0f + (float) column * 5.0f, area.getCentreY() - 6.0f + (float) row * 5.0f, 2.5f, 2.5f);
    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (14.0f));
    g.drawText ("Drag MIDI", getLocalBounds().withTrimmedLeft (20), juce::Justification::centred);
}

void MidiDragHandle::mouseDown (const juce::MouseEvent&) { dragging = false; }

void MidiDragHandle::mouseDrag (const juce::MouseEvent& e)
{
    if (dragging || e.getDistanceFromDragStart() < dragStartPixels || makeFile == nullptr)
        return;
    // Set before the file is made, so a press makes at most one: if makeFile fails, further moves
    // don't try again until the next press.
    dragging = true;
    const auto file = makeFile();
    if (file == juce::File())
        return;
    // The false lets the target copy the file but not move it. The callback can come after the
    // handle is gone, hence the SafePointer.
    juce::DragAndDropContainer::performExternalDragDropOfFiles ({ file.getFullPathName() }, false, this,
                                                                [safe = juce::Component::SafePointer<MidiDragHandle> (this), file]
                                                                {
                                                                    if (safe != nullptr && safe->onDropped != nullptr)
                                                                        safe->onDropped (file);
                                                                });
}
