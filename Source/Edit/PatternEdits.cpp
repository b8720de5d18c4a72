/*
 * Changes the sequencer's patterns, tempo and pattern notes inside history steps, and turns one
 * pattern into clipboard text and back. A pattern edit opens a step, changes a copy of the whole
 * bank, publishes that copy and closes the step, so the history can compare the state on both
 * sides. Text and files are read and checked before a step opens, so a refusal leaves both the
 * bank and the history as they were.
 */
#include "Edit/PatternEdits.h"

#include "Edit/DrumSettings.h"
#include "Sequencer/PatternFiles.h"
#include "State/StateChecks.h"

namespace
{
    // A pattern of 64 steps on every drum is about 4 kB as text.
    constexpr int longestPatternText = 64 * 1024;
} // namespace

namespace PatternEdits
{
    // Works on a copy of the bank, so the callback never touches the published one. An index
    // outside the bank returns before the callback runs.
    void apply (StepSequencer& sequencer, int index, const std::function<void (Pattern&)>& change)
    {
        if (index < 0 || index >= PatternBank::numPatterns)
            return;
        auto bank = sequencer.getPatterns().get();
        auto& pattern = bank.patterns[(size_t) index];
        const auto before = pattern;
        change (pattern);
        // A callback that leaves the pattern equal to its old value publishes nothing and does not
        // tell the host of a change.
        if (pattern == before)
            return;
        sequencer.getPatterns().set (bank);
        sequencer.notifyHost();
    }

    void edit (StepSequencer& sequencer, EditHistory& history, int index, const juce::String& name,
               const std::function<void (Pattern&)>& change, const juce::String& mergeKey)
    {
        // The step must open before the change, since its before values are taken here. If apply
        // does nothing, endStep finds no difference and drops the step.
        history.beginStep (name, EditHistory::Scope::sequencer(), mergeKey);
        apply (sequencer, index, change);
        history.endStep();
    }

    // Steps count from 0 in the code and from 1 in the name: step 11 reads "step 12".
    juce::String stepName (int drum, int step) { return DrumSettings::displayName ((size_t) drum) + " step " + juce::String (step + 1); }

    juce::String drumStepsName (int drum, bool on) { return DrumSettings::displayName ((size_t) drum) + " steps " + (on ? "on" : "off"); }

    void setOn (PatternStep& step, bool on) { step = on ? PatternStep { true, 100, 100 } : PatternStep {}; }

    juce::String toText (const Pattern& pattern, int index)
    {
        // The pattern keeps its own number, so that its chain reads back as
        // it was: to itself, or to the pattern it names.
        index = juce::jlimit (0, PatternBank::numPatterns - 1, index);
        // The other patterns keep their defaults, so only this one should carry content into the
        // text.
        PatternBank one;
        one.patterns[(size_t) index] = pattern;
        auto xml = one.toXml();
        if (xml->getFirstChildElement() == nullptr)
        {
            // An empty pattern is written all the same, so that it pastes.
            auto* element = xml->createNewChildElement ("Pattern");
            // Numbers in the text start at 1: index 2 is written as 3, and fromText takes the 1
            // off again.
            element->setAttribute ("number", index + 1);
            element->setAttribute ("length", pattern.length);
        }
        return xml->toString();
    }

    std::variant<Pattern, juce::String> fromText (const juce::String& text)
    {
        const juce::String notOne ("the clipboard holds no Tamborix pattern");
        // Checked before parsing, so an oversized clipboard costs no XML work.
        if (text.length() > longestPatternText)
            return notOne;
        const auto xml = StateChecks::parseXml (text);
        if (xml == nullptr || xml->getTagName() != PatternBank::tag)
            return notOne;
        if (xml->getNumChildElements() > 1)
            return juce::String ("the clipboard holds a bank, not one pattern");
        const auto* element = xml->getChildByName ("Pattern");
        const auto bank = PatternBank::fromXml (*xml);
        // A missing element or number gives 0, which the range check below refuses before it can
        // index the bank.
        const auto number = element != nullptr ? element->getStringAttribute ("number").getIntValue() : 0;
        if (! bank || number < 1 || number > PatternBank::numPatterns)
            return notOne;
        return bank->patterns[(size_t) number - 1];
    }

    // Clearing a pattern whose rows are already empty leaves no step, as apply sees no difference.
    void clear (StepSequencer& sequencer, EditHistory& history, int index)
    {
        edit (sequencer, history, index, "clear pattern " + juce::String (index + 1), [] (Pattern& pattern)
              {
                  // Its length, step, swing and chain stay: a clear empties the rows.
                  pattern.rows = {};
              });
    }

    juce::String paste (StepSequencer& sequencer, EditHistory& history, int index, const juce::String& text)
    {
        const auto read = fromText (text);
        if (const auto* refusal = std::get_if<juce::String> (&read))
            return *refusal;
        // A copy, as the chain may need changing: a pattern with next 4 pasted into index 4 gets
        // -1.
        auto pasted = std::get<Pattern> (read);
        // Chained to the place it is pasted into: chained to itself.
        if (pasted.next == index)
            pasted.next = -1;
        edit (sequencer, history, index, "paste pattern " + juce::String (index + 1), [&] (Pattern& pattern)
              {
                  pattern = pasted;
              });
        return {};
    }

    juce::String loadBank (StepSequencer& sequencer, EditHistory& history, const juce::File& file)
    {
        const auto read = PatternFiles::read (file);
        if (const auto* refusal = std::get_if<juce::String> (&read))
            return *refusal;
        // The whole bank is replaced at once, so a single undo brings back every pattern the load
        // changed.
        history.record ("load bank " + file.getFileName(), EditHistory::Scope::sequencer(), [&]
                        {
                            sequencer.getPatterns().set (std::get<PatternBank> (read));
                            sequencer.notifyHost();
                        });
        return {};
    }

    juce::Result saveBank (StepSequencer& sequencer, const juce::File& file)
    {
        return PatternFiles::write (sequencer.getPatterns().get(), file);
    }

    void setTempo (StepSequencer& sequencer, EditHistory& history, double bpm)
    {
        // Opened by hand because record takes no merge key; with one, quick successive tempo
        // changes join into one step.
        history.beginStep ("tempo", EditHistory::Scope::sequencer(), "tempo");
        if (sequencer.getTempo() != bpm)
        {
            sequencer.setTempo (bpm);
            sequencer.notifyHost();
        }
        history.endStep();
    }

    void setFirstPatternNote (StepSequencer& sequencer, EditHistory& history, int note)
    {
        history.record ("pattern notes", EditHistory::Scope::sequencer(), [&]
                        {
                            sequencer.setFirstPatternNote (note);
                            sequencer.notifyHost();
                        });
    }
} // namespace PatternEdits
