#pragma once

#include "Edit/EditHistory.h"

#include <variant>

// What a person does to the patterns in the window, each one step of the
// history (named as the window shows it: "Kick step 5 on", "pattern 3
// swing", "paste pattern 3", "load bank Live.tamborixpatterns"), and the
// pattern's text on the clipboard: a "Patterns" element holding the one
// pattern under its own number, in the bank's own format, read through the same
// checks as a saved state, so any text is safe to paste.
//
// Each change publishes a whole new bank to the audio thread and tells the
// host the session changed. Message thread.
namespace PatternEdits
{
    // Changes pattern index (0 to 15) in one step of the history. A step
    // with a merge key joins one with the same key just before it (a burst
    // of wheel turns or arrow clicks).
    void edit (StepSequencer& sequencer, EditHistory& history, int index, const juce::String& name,
               const std::function<void (Pattern&)>& change, const juce::String& mergeKey = {});

    // Changes pattern index without a step of its own: inside a step the
    // caller holds open (a drag from press to release).
    void apply (StepSequencer& sequencer, int index, const std::function<void (Pattern&)>& change);

    // A drum's step as the history names it: "Hi-Hat step 12".
    juce::String stepName (int drum, int step);
    // Steps painted along a drum's row: "Kick steps on".
    juce::String drumStepsName (int drum, bool on);

    // Turns a step on (velocity 100, chance 100) or off; off forgets its
    // velocity and chance.
    void setOn (PatternStep& step, bool on);

    // Pattern index as clipboard text, and back; or why the text is not one.
    juce::String toText (const Pattern& pattern, int index);
    std::variant<Pattern, juce::String> fromText (const juce::String& text);

    // Clear and paste (returns why it refused, and changed nothing; or empty).
    void clear (StepSequencer& sequencer, EditHistory& history, int index);
    juce::String paste (StepSequencer& sequencer, EditHistory& history, int index, const juce::String& text);

    // The whole bank from a file, one step of the history (returns why it
    // could not, and changed nothing; or empty), and the bank to a file.
    juce::String loadBank (StepSequencer& sequencer, EditHistory& history, const juce::File& file);
    juce::Result saveBank (StepSequencer& sequencer, const juce::File& file);

    // The internal clock's tempo and the first note that chooses patterns.
    void setTempo (StepSequencer& sequencer, EditHistory& history, double bpm);
    void setFirstPatternNote (StepSequencer& sequencer, EditHistory& history, int note);
} // namespace PatternEdits
