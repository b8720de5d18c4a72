/*
 * Keeps undo and redo as lists of differences, not of whole states. beginStep() takes a snapshot,
 * the caller makes its changes, and endStep() takes another and stores what differs within the
 * step's scope. push() adds the step to the done list or joins it to the last one when both belong
 * to one burst. undo() and redo() move a step between the two lists and let put() write its old or
 * new values. The lock guards the lists, and the generation counter tells an open step that the
 * history was cleared under it.
 */
#include "Edit/EditHistory.h"

namespace
{
    // Used just for the distance between two steps, so where the counter starts does not matter.
    double nowSeconds() { return juce::Time::getMillisecondCounterHiRes() * 0.001; }
} // namespace

// The parameter list is fetched once: a stored change holds a position in it, so its order must
// not change while steps exist.
EditHistory::EditHistory (juce::AudioProcessorValueTreeState& parameterTree, PlayerSetup& playerSetup, SoundSlots& soundSlots, StepSequencer& stepSequencer)
    : tree (parameterTree)
    , setup (playerSetup)
    , sounds (soundSlots)
    , sequencer (stepSequencer)
    , parameters (SoundSlots::parametersOf (parameterTree))
{
}

// Switches and choices are stored as numbers, so that one kind of change, with a before and an
// after, can hold them all. The pattern bank is copied on request only, and difference() compares
// patterns, tempo and first pattern note only when both snapshots have one.
EditHistory::Snapshot EditHistory::take (bool withPatterns) const
{
    Snapshot s;
    s.parameters.reserve (parameters.size());
    for (auto* p : parameters)
        s.parameters.push_back (p->getValue());
    for (size_t drum = 0; drum < PlayerSetup::numDrums; ++drum)
    {
        s.outputs[drum] = setup.getOutput (drum) == PlayerSetup::Output::own ? 1.0f : 0.0f;
        s.chokes[drum] = (float) setup.getChokeGroup (drum);
    }
    for (size_t slot = 0; slot < PlayerSetup::numKeys; ++slot)
        s.keys[slot] = (float) setup.getKey (slot);
    s.live = sounds.getLive() == SoundSlots::Slot::b ? 1.0f : 0.0f;
    s.separate = sounds.isSeparate() ? 1.0f : 0.0f;
    s.waiting = sounds.getWaiting();
    if (withPatterns)
        s.bank = sequencer.getPatterns().get();
    s.tempo = sequencer.getTempo();
    s.firstPatternNote = sequencer.getFirstPatternNote();
    return s;
}

// Both snapshots must come from take() on this object, since their values are matched by position.
// Changes outside the scope are dropped, so undoing the step will not touch them.
EditHistory::Step EditHistory::difference (const Snapshot& before, const Snapshot& after, const Scope& scope) const
{
    Step step;
    auto& changes = step.changes;
    for (size_t i = 0; i < parameters.size(); ++i)
    {
        // Exact comparison is intended: the values are stored readings, not results of arithmetic,
        // so the slightest move counts.
        const auto inScope = scope.wholeSound || std::find (scope.parameterIds.begin(), scope.parameterIds.end(), parameters[i]->getParameterID()) != scope.parameterIds.end();
        if (inScope && before.parameters[i] != after.parameters[i])
            changes.push_back ({ Target::parameter, i, before.parameters[i], after.parameters[i] });
    }

    if (scope.setup)
    {
        for (size_t drum = 0; drum < PlayerSetup::numDrums; ++drum)
        {
            if (before.outputs[drum] != after.outputs[drum])
                changes.push_back ({ Target::output, drum, before.outputs[drum], after.outputs[drum] });
            if (before.chokes[drum] != after.chokes[drum])
                changes.push_back ({ Target::choke, drum, before.chokes[drum], after.chokes[drum] });
        }
        for (size_t slot = 0; slot < PlayerSetup::numKeys; ++slot)
            if (before.keys[slot] != after.keys[slot])
                changes.push_back ({ Target::key, slot, before.keys[slot], after.keys[slot] });
    }

    if (scope.wholeSound)
    {
        // In this order, which put() keeps: made separate, the waiting
        // sound starts as the live one, then takes its own values.
        if (before.live != after.live)
            changes.push_back ({ Target::live, 0, before.live, after.live });
        if (before.separate != after.separate)
            changes.push_back ({ Target::separate, 0, before.separate, after.separate });
        // Stops at the shorter list, as the two snapshots may hold different numbers of waiting
        // values.
        for (size_t i = 0; i < before.waiting.size() && i < after.waiting.size(); ++i)
            if (before.waiting[i] != after.waiting[i])
                changes.push_back ({ Target::waiting, i, before.waiting[i], after.waiting[i] });
    }

    if (scope.patterns && before.bank && after.bank)
    {
        for (int i = 0; i < PatternBank::numPatterns; ++i)
            if (const auto& was = before.bank->patterns[(size_t) i], &is = after.bank->patterns[(size_t) i]; was != is)
            {
                // For a pattern, the index points into step.patterns and not into the bank; the
                // bank's number is in the entry itself. If only patterns 3 and 7 changed, their
                // changes have indexes 0 and 1.
                changes.push_back ({ Target::pattern, step.patterns.size(), 0.0, 0.0 });
                step.patterns.push_back ({ i, was, is });
            }
        if (before.tempo != after.tempo)
            changes.push_back ({ Target::tempo, 0, before.tempo, after.tempo });
        if (before.firstPatternNote != after.firstPatternNote)
            changes.push_back ({ Target::patternNotes, 0, (double) before.firstPatternNote, (double) after.firstPatternNote });
    }
    return step;
}

// Steps nest: only the outermost call sets the name, scope and snapshot, and what inner steps
// change goes into that one step, as far as its scope covers it. Each call needs its endStep(), or
// no later step is ever stored.
void EditHistory::beginStep (const juce::String& name, Scope scope, const juce::String& mergeKey)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (depth++ > 0)
        return;
    openName = name;
    openMergeKey = mergeKey;
    openScope = std::move (scope);
    openBefore = take (openScope.patterns);
    openGeneration = generation.load();
}

void EditHistory::endStep()
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (depth == 0 || --depth > 0)
        return;

    // A state restored meanwhile began a new history: this step undoes into the old one.
    if (openGeneration != generation.load())
        return;

    // The second snapshot is taken with the scope the first one had, so either both hold a bank or
    // neither does.
    auto step = difference (openBefore, take (openScope.patterns), openScope);
    // A step that changed nothing is dropped here, before push() could clear the redo list.
    if (! step.changes.empty())
    {
        step.name = openName;
        step.mergeKey = openMergeKey;
        step.endedAt = nowSeconds();
        push (std::move (step));
    }
}

// Renames the outermost open step, even when called from a nested one; with none open it does
// nothing.
void EditHistory::renameStep (const juce::String& name)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (depth > 0)
        openName = name;
}

// Runs the change at once, between the two snapshots, and passes no merge key, so the step never
// joins the one before it.
void EditHistory::record (const juce::String& name, Scope scope, const std::function<void()>& change)
{
    beginStep (name, std::move (scope));
    change();
    endStep();
}

// Takes both values from the caller instead of from snapshots, and goes straight to push(),
// without needing an open step.
void EditHistory::recordKey (size_t slot, int before, int after, const juce::String& name)
{
    if (before != after && slot < PlayerSetup::numKeys)
        push ({ name, {}, { { Target::key, slot, (double) before, (double) after } }, {}, nowSeconds() });
}

void EditHistory::push (Step step)
{
    const juce::ScopedLock sl (lock);
    // A new change ends the redo branch: the undone steps held values from before it.
    undone.clear();

    // A burst: the new turns join the step before, which keeps its first
    // "before" of each value and takes the new "after".
    if (step.mergeKey.isNotEmpty() && ! done.empty() && done.back().mergeKey == step.mergeKey && step.endedAt - done.back().endedAt < mergeSeconds)
    {
        auto& last = done.back();
        // Turning a knob from 0.2 to 0.3 and then to 0.5 within the time limit leaves one change,
        // 0.2 to 0.5.
        for (const auto& change : step.changes)
        {
            if (change.target == Target::pattern)
            {
                const auto& moved = step.patterns[change.index];
                auto same = std::find_if (last.patterns.begin(), last.patterns.end(), [&] (const PatternChange& c)
                                          {
                                              return c.index == moved.index;
                                          });
                if (same != last.patterns.end())
                    same->after = moved.after;
                else
                {
                    // The incoming index belongs to the other step's patterns, so it is replaced
                    // by the place the entry is about to take here. The size must be read before
                    // push_back() below.
                    last.changes.push_back ({ Target::pattern, last.patterns.size(), 0.0, 0.0 });
                    last.patterns.push_back (moved);
                }
                continue;
            }
            auto same = std::find_if (last.changes.begin(), last.changes.end(), [&] (const Change& c)
                                      {
                                          return c.target == change.target && c.index == change.index;
                                      });
            if (same != last.changes.end())
                same->after = change.after;
            else
                last.changes.push_back (change);
        }
        // The time limit runs from the latest turn, so a burst can last longer than mergeSeconds
        // as long as no single pause does.
        last.endedAt = step.endedAt;
        return;
    }

    done.push_back (std::move (step));
    // The oldest steps go first, which keeps the remaining ones an unbroken run back from the
    // present.
    while (done.size() > maxSteps)
        done.pop_front();
}

// Writes one side of a step, the new values for a redo and the old for an undo, in the order the
// changes were stored.
void EditHistory::put (const Step& step, bool after)
{
    auto nonParameterChanged = false;
    std::optional<PatternBank> bank;
    for (const auto& change : step.changes)
    {
        const auto value = after ? change.after : change.before;
        switch (change.target)
        {
            case Target::parameter:
                // The stored double came from a float, so casting it back gives the same number
                // and this comparison is exact.
                if (auto* p = parameters[change.index]; p->getValue() != (float) value)
                {
                    p->beginChangeGesture();
                    p->setValueNotifyingHost ((float) value);
                    p->endChangeGesture();
                }
                break;
            case Target::output:
                setup.setOutput (change.index, value > 0.5f ? PlayerSetup::Output::own : PlayerSetup::Output::mix);
                nonParameterChanged = true;
                break;
            case Target::key:
                setup.setKey (change.index, juce::roundToInt (value));
                nonParameterChanged = true;
                break;
            case Target::choke:
                setup.setChokeGroup (change.index, juce::roundToInt (value));
                nonParameterChanged = true;
                break;
            case Target::live:
                sounds.setLive (value > 0.5f ? SoundSlots::Slot::b : SoundSlots::Slot::a);
                nonParameterChanged = true;
                break;
            case Target::separate:
                sounds.setSeparate (value > 0.5f);
                nonParameterChanged = true;
                break;
            case Target::waiting:
                sounds.setWaiting (change.index, (float) value);
                nonParameterChanged = true;
                break;
            case Target::pattern:
            {
                // Copied at the first pattern change and then edited in place, so patterns outside
                // the step keep their current content.
                if (! bank)
                    bank = sequencer.getPatterns().get();
                const auto& moved = step.patterns[change.index];
                bank->patterns[(size_t) moved.index] = after ? moved.after : moved.before;
                break;
            }
            case Target::tempo:
                sequencer.setTempo (value);
                nonParameterChanged = true;
                break;
            case Target::patternNotes:
                sequencer.setFirstPatternNote (juce::roundToInt (value));
                nonParameterChanged = true;
                break;
        }
    }

    // The patterns go to the audio thread as one new bank.
    if (bank)
    {
        sequencer.getPatterns().set (*bank);
        nonParameterChanged = true;
    }

    // Parameters have already told the host through their gestures; this covers the rest of the
    // state, once per step.
    if (nonParameterChanged)
        tree.processor.updateHostDisplay (juce::AudioProcessor::ChangeDetails().withNonParameterStateChanged (true));
}

bool EditHistory::canUndo() const
{
    const juce::ScopedLock sl (lock);
    return ! done.empty();
}

bool EditHistory::canRedo() const
{
    const juce::ScopedLock sl (lock);
    return ! undone.empty();
}

juce::String EditHistory::getUndoName() const
{
    const juce::ScopedLock sl (lock);
    return done.empty() ? juce::String() : done.back().name;
}

juce::String EditHistory::getRedoName() const
{
    const juce::ScopedLock sl (lock);
    return undone.empty() ? juce::String() : undone.back().name;
}

int EditHistory::getNumUndoable() const
{
    const juce::ScopedLock sl (lock);
    return (int) done.size();
}

void EditHistory::undo() { move (done, undone, false); }
void EditHistory::redo() { move (undone, done, true); }

// Shared by undo and redo. It adds to the other list directly, because push() would clear the
// steps still waiting to be redone.
void EditHistory::move (std::deque<Step>& from, std::deque<Step>& to, bool after)
{
    JUCE_ASSERT_MESSAGE_THREAD
    Step step;
    {
        const juce::ScopedLock sl (lock);
        // Refused while a step is open, since its second snapshot would record the undo as part of
        // that step.
        if (from.empty() || depth > 0)
            return;
        step = std::move (from.back());
        from.pop_back();

        // Turns after an undo or a redo make a step of their own.
        step.mergeKey = {};
        if (! done.empty())
            done.back().mergeKey = {};
    }

    // Outside the lock: hosts may answer a gesture by asking for the state.
    put (step, after);
    const juce::ScopedLock sl (lock);
    to.push_back (std::move (step));
}

// Does not close an open step: its endStep() must still come, sees the new generation and stores
// nothing.
void EditHistory::clear()
{
    const juce::ScopedLock sl (lock);
    done.clear();
    undone.clear();
    ++generation;
}
