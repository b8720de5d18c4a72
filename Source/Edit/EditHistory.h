#pragma once

#include "Edit/SoundSlots.h"
#include "Sequencer/StepSequencer.h"
#include "State/PlayerSetup.h"

#include <deque>
#include <functional>
#include <optional>

// What a person did in the window, step by step, to be undone and redone.
// The editor's own gestures open and close the steps (a knob from press to
// release, a typed value, a kit, a routing or key change, an A/B switch);
// nothing else records one, so host automation, a restored state, MIDI and
// the audio thread never enter it. A step keeps, for every value it moved
// (a parameter, a drum's output or key, A/B, a pattern of the bank, the
// internal tempo, the pattern notes), what it was before and after, and
// undo or redo puts them all back at once,
// each parameter inside a host gesture of its own, so hosts file it as a
// person's edit and not as automation.
//
// Lives in the processor, so a closed and reopened window keeps it; not part
// of the saved state. A state the host restores starts a new history.
// Message thread, except clear(), which the host's restore may call from a
// thread of its own.
class EditHistory
{
public:
    EditHistory (juce::AudioProcessorValueTreeState& tree, PlayerSetup& setup, SoundSlots& sounds, StepSequencer& sequencer);

    // What a step may change; values outside it are not looked at, so the
    // host's automation of another parameter during a drag stays out.
    struct Scope
    {
        std::vector<juce::String> parameterIds; // these parameters
        bool wholeSound = false;                // every parameter, and A/B
        bool setup = false;                     // routing and keys
        bool patterns = false;                  // the bank, the internal tempo, the pattern notes

        static Scope parameter (const juce::String& id) { return { { id }, false, false, false }; }
        static Scope sound() { return { {}, true, false, false }; }
        static Scope playerSetup() { return { {}, false, true, false }; }
        static Scope sequencer() { return { {}, false, false, true }; }
    };

    // A step from here to endStep(), named as the buttons show it ("Kick
    // Decay", "kit Techno"). Steps may nest (a double-click inside a press):
    // the outermost one counts. A step that changes nothing is dropped. A
    // step with a merge key that follows one with the same key within
    // mergeSeconds joins it (a burst of mouse-wheel turns).
    void beginStep (const juce::String& name, Scope scope, const juce::String& mergeKey = {});
    void endStep();

    // Names the step under way once it is known what it did (a press on a
    // pattern's step turns out a click or a drag).
    void renameStep (const juce::String& name);

    // One step around a change made at once.
    void record (const juce::String& name, Scope scope, const std::function<void()>& change);

    // A drum's key that changed without the window (learned from a note on
    // the audio thread), as a step.
    void recordKey (size_t slot, int before, int after, const juce::String& name);

    bool canUndo() const;
    bool canRedo() const;
    juce::String getUndoName() const; // the step undo would take back, or empty
    juce::String getRedoName() const;
    void undo();
    void redo();

    // How many steps undo can take back.
    int getNumUndoable() const;

    // Forgets every step (a state from the host).
    void clear();

    static constexpr size_t maxSteps = 200;
    static constexpr double mergeSeconds = 0.5;

private:
    enum class Target
    {
        parameter,
        output,
        key,
        choke,
        live,
        separate,
        waiting,
        pattern, // index: the pattern; its before and after are the step's patterns[index]
        tempo,
        patternNotes
    };

    struct Change
    {
        Target target;
        size_t index;
        double before, after; // a parameter's normalised value, exact as a float
    };

    struct PatternChange
    {
        int index;
        Pattern before, after;
    };

    struct Step
    {
        juce::String name, mergeKey;
        std::vector<Change> changes;
        std::vector<PatternChange> patterns;
        double endedAt = 0.0; // seconds, Time::getMillisecondCounterHiRes
    };

    struct Snapshot
    {
        std::vector<float> parameters;
        std::array<float, PlayerSetup::numDrums> outputs {}, chokes {};
        std::array<float, PlayerSetup::numKeys> keys {};
        float live = 0.0f, separate = 0.0f;
        std::vector<float> waiting;
        std::optional<PatternBank> bank; // taken for a step that may change it
        double tempo = 0.0;
        int firstPatternNote = 0;
    };

    Snapshot take (bool withPatterns) const;
    Step difference (const Snapshot& before, const Snapshot& after, const Scope& scope) const;
    void push (Step step);
    void put (const Step& step, bool after);
    void move (std::deque<Step>& from, std::deque<Step>& to, bool after); // undo or redo

    juce::AudioProcessorValueTreeState& tree;
    PlayerSetup& setup;
    SoundSlots& sounds;
    StepSequencer& sequencer;
    std::vector<juce::RangedAudioParameter*> parameters;

    mutable juce::CriticalSection lock;
    std::deque<Step> done, undone;

    // The step under way (message thread).
    int depth = 0;
    juce::String openName, openMergeKey;
    Scope openScope;
    Snapshot openBefore;
    int openGeneration = 0;
    std::atomic<int> generation { 0 }; // one more at each clear()

    JUCE_DECLARE_NON_COPYABLE (EditHistory)
};
