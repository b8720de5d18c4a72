#pragma once

#include <juce_core/juce_core.h>

// Where the window's "Drag MIDI" puts the files it offers a host: a folder
// of the plug-in's own, $XDG_CACHE_HOME/tamborix/midi-drags
// (~/.cache/tamborix/midi-drags), or, where that path holds a character
// that a file:// URI would have to escape (JUCE's X11 drag offers the path
// as it is), /tmp/tamborix-midi-drags-UID. Files are named
// tamborix-pattern-3-4-bars-20261219-231500-2.mid: no spaces, never
// reused. A host may read a dropped file long after the drop, so a file is
// deleted only once it is a day old, when a new one is made.
namespace DragFiles
{
    // Whether a path may go into a file:// URI as it is: letters, digits
    // and "/._~-" only (what RFC 3986 leaves unreserved, and the slash).
    bool isSafeForUri (const juce::String& path);

    juce::File folder();

    // A new file's name in the folder (made if need be, old files cleaned
    // up), for pattern (0 to 15) over bars; an empty File when no folder
    // can be made.
    juce::File newFile (int pattern, int bars);

    // Deletes the folder's .mid files older than maxAge before now.
    void cleanUp (const juce::File& folder, juce::Time now, juce::RelativeTime maxAge = juce::RelativeTime::days (1));
} // namespace DragFiles
