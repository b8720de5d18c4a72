#pragma once

#include "Sequencer/Pattern.h"

// Where the patterns fall in time, worked out from a position alone (in
// quarter notes, the host's PPQ), so that a loop, a jump or a tempo change
// plays from the right step without any count kept since the start.
//
// The patterns follow each other from an anchor: a pattern that starts at a
// position (the song's start, or where a change of pattern took effect),
// then the pattern its chain names when it ends, and so on.
namespace Timeline
{
    struct Anchor
    {
        int pattern = 0;  // 0 to 15
        double ppq = 0.0; // where it starts
    };

    // The pattern playing at ppq (at or after the anchor's), and where its
    // current round began, in ticks from the anchor: at most 32 patterns
    // are walked, however far ppq lies (a chain comes back on itself within
    // 16).
    struct Place
    {
        int pattern = 0;
        juce::int64 start = 0;
    };
    Place placeAt (const PatternBank& bank, Anchor anchor, double ppq);

    // A time in ticks from the anchor, in quarter notes: the same ticks
    // always give the same position.
    inline double ppqOf (Anchor anchor, juce::int64 ticks) { return anchor.ppq + (double) ticks / (double) Pattern::ticksPerBeat; }

    // A step that starts in a span of time.
    struct Hit
    {
        double ppq; // where it starts
        int pattern, step;
        int drum, velocity, chance;
    };

    // Every step that is on and starts in [from, to), in time order (the
    // drums of one step kick to wood block), following the chain from the
    // anchor; calls take for each. Swung steps fall where their swing puts
    // them.
    template <typename Take>
    void hitsBetween (const PatternBank& bank, Anchor anchor, double from, double to, Take&& take)
    {
        auto place = placeAt (bank, anchor, from);
        const auto anchorTicks = std::llround (anchor.ppq * (double) Pattern::ticksPerBeat);
        while (ppqOf (anchor, place.start) < to)
        {
            const auto& pattern = bank.patterns[(size_t) place.pattern];
            for (int k = 0; k < pattern.length; ++k)
            {
                const auto at = ppqOf (anchor, place.start + pattern.stepStartTicks (k, anchorTicks + place.start));
                if (at >= to)
                    break;
                if (at < from)
                    continue;
                for (int drum = 0; drum < Pattern::numDrums; ++drum)
                    if (const auto& step = pattern.rows[(size_t) drum][(size_t) k]; step.on)
                        take (Hit { at, place.pattern, k, drum, step.velocity, step.chance });
            }
            place = { bank.nextOf (place.pattern), place.start + pattern.lengthTicks() };
        }
    }
} // namespace Timeline
