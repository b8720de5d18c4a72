#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

// One step of a drum's row: off, or on with a velocity (1 to 127) and a
// chance (1 to 100 %) that it plays each time it comes round; rolled, it
// plays 2 to 4 times evenly within its length, each at its velocity or
// fading (the repeats of a step left to chance play or not together). A
// step of the toms' row also says which tom it plays.
struct PatternStep
{
    static constexpr int maxRoll = 4;
    static constexpr int lowTom = 0, midTom = 1, highTom = 2;

    bool on = false;
    int velocity = 100;
    int chance = 100;
    int roll = 1; // how many times it plays, 1 to maxRoll
    bool fading = false;
    int tom = midTom; // the toms' row's: lowTom, midTom or highTom

    // A tom's letter, in a bank's text and on the page: L, M or H.
    static constexpr char tomLetter (int t) noexcept { return t == lowTom ? 'L' : t == highTom ? 'H'
                                                                                               : 'M'; }
    // The tom a letter names, if it names one.
    static constexpr std::optional<int> tomOfLetter (juce::juce_wchar c) noexcept
    {
        if (c == 'L')
            return lowTom;
        if (c == 'M')
            return midTom;
        if (c == 'H')
            return highTom;
        return std::nullopt;
    }

    // The velocity of repeat i (0 first) of the roll: fading, each a step
    // down towards silence (3 repeats at 100: 100, 67, 33).
    int velocityOfRepeat (int i) const { return fading && roll > 1 ? std::max (1, (int) std::lround (velocity * (double) (roll - i) / (double) roll)) : velocity; }

    bool operator== (const PatternStep& other) const
    {
        return on == other.on && velocity == other.velocity && chance == other.chance && roll == other.roll && fading == other.fading && tom == other.tom;
    }
    bool operator!= (const PatternStep& other) const { return ! (*this == other); }
};

// The length of a step, in notes of a bar of 4/4.
enum class StepSize
{
    eighth,
    eighthTriplet,
    sixteenth,
    sixteenthTriplet,
    thirtySecond
};

// A pattern: for each drum (kick to cymbal) a row of up to 64 steps,
// played at its step size, every second step of the beat late by its swing,
// each step humanised (moved off the grid and its velocity changed, by up to
// its humanise amounts either way) when those are set, then followed by the
// pattern its chain names (itself unless told otherwise). Times are in
// quarter notes (the host's PPQ).
struct Pattern
{
    static constexpr int maxSteps = 64, numDrums = 8;

    // The rows every bank has always had, the first four drums': a later
    // drum's row draws its chances apart from them and is written only when
    // it has a step.
    static constexpr int firstRows = 4;

    // The keys the rows play on, by key slot: a key for each drum but the
    // toms, which have three (the player's setup's order, kick to cymbal);
    // a negative key plays nothing.
    static constexpr int numKeys = 10, tomRow = 6;
    using Keys = std::array<int, numKeys>;
    static constexpr size_t keySlotOf (int drum, int tom) noexcept { return (size_t) (drum < tomRow ? drum : drum == tomRow ? tomRow + std::clamp (tom, 0, 2)
                                                                                                                            : drum + 2); }
    static constexpr int minSwing = 50, maxSwing = 75;
    static constexpr int maxHumaniseTime = 20, maxHumaniseVelocity = 30;

    int length = 16; // steps, 1 to 64
    StepSize stepSize = StepSize::sixteenth;
    int swing = minSwing;     // percent of a pair of steps the first one takes, 50 to 75
    int next = -1;            // the pattern after it, 0 to 15; -1: itself
    int humaniseTime = 0;     // ms a step may play early or late, 0 to 20
    int humaniseVelocity = 0; // percent a step's velocity may move up or down, 0 to 30
    std::array<std::array<PatternStep, maxSteps>, numDrums> rows {};

    // Times within a pattern count ticks, 1200 to a quarter note: every
    // step size and every swing of a whole percent falls on one, so a step's
    // time is exact however far the patterns have run.
    static constexpr juce::int64 ticksPerBeat = 1200;

    juce::int64 stepTicks() const;
    juce::int64 lengthTicks() const { return length * stepTicks(); }

    static constexpr juce::int64 ticksPerBar = 4 * ticksPerBeat;

    // How late every second step is: at 50 % on time, at 75 % half a step
    // late.
    juce::int64 swingDelayTicks() const { return (swing - minSwing) * stepTicks() / 50; }

    // Where step k starts, from the pattern's start, for a round of the
    // pattern that starts startTicks after a bar line. Swing belongs to the
    // step's place in the bar (and so in the beat, at every straight size):
    // the second of each pair of steps counted from the bar line is late, so
    // a pattern of odd length swings the same places in every round.
    juce::int64 stepStartTicks (int k, juce::int64 startTicks = 0) const
    {
        const auto unswung = k * stepTicks();
        const auto inBar = ((startTicks % ticksPerBar) + ticksPerBar) % ticksPerBar + unswung;
        return unswung + ((inBar / stepTicks()) % 2 == 1 ? swingDelayTicks() : 0);
    }

    bool operator== (const Pattern& other) const;
    bool operator!= (const Pattern& other) const { return ! (*this == other); }

    // The step size's name as the window and files show it: "1/16T".
    static juce::String nameOf (StepSize size);
    static std::optional<StepSize> stepSizeNamed (const juce::String& name);
};

// The sixteen patterns, saved with the plug-in's state when they differ from
// the factory bank, and to and from files in the user's folder.
struct PatternBank
{
    static constexpr int numPatterns = 16;
    std::array<Pattern, numPatterns> patterns {};

    // The pattern played after pattern index (0 to 15).
    int nextOf (int index) const;

    bool operator== (const PatternBank& other) const { return patterns == other.patterns; }
    bool operator!= (const PatternBank& other) const { return ! (*this == other); }

    // The grooves the plug-in comes with, in the styles of its kits.
    static const PatternBank& factory();

    // As XML: a "Patterns" element with one "Pattern" per pattern that
    // holds anything, each drum's row as a line of steps ("." off, "100" on
    // at velocity 100, "100@30" also a 30 % chance, "100r3" rolled three
    // times; on the toms' row "100L" the low tom, "100H" the high, the mid
    // without a letter); the first four drums' rows always, a later drum's
    // only when it has a step; humaniseTime and humaniseVelocity only where
    // they are set.
    static constexpr const char* tag = "Patterns";
    std::unique_ptr<juce::XmlElement> toXml() const;

    // The bank in such an element; values out of their ranges are held at
    // their ends, and what cannot be read is left empty, each repair told in
    // problems when it is given (a pattern twice, a length of 999, a step
    // "1/7", a row of an unknown drum, no pattern at all). Nothing when the
    // element is not a bank.
    static std::optional<PatternBank> fromXml (const juce::XmlElement& element, juce::StringArray* problems = nullptr);
};
