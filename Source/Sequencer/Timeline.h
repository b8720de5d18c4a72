#pragma once

#include "Sequencer/Pattern.h"

#include <array>
#include <utility>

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

    // Where a round that starts at ticks from the anchor starts, in ticks
    // from position 0 (a bar line): what swing counts its pairs from.
    inline juce::int64 ticksFromZero (Anchor anchor, juce::int64 ticks) { return std::llround (anchor.ppq * (double) Pattern::ticksPerBeat) + ticks; }

    // A step that starts in a span of time.
    struct Hit
    {
        double ppq; // where it starts
        int pattern, step;
        int drum, velocity, chance;
        int repeat = 0;                // of a rolled step: which of its repeats, 0 first
        int tom = PatternStep::midTom; // the toms' row's: which tom it plays
        double stepPpq = 0.0;          // where its step starts (its first repeat)
    };

    // Draws for the rows: the first four drums' from one generator, as they
    // always were, the later drums' from another, so that a later drum's
    // row never changes what the first four draw. Each pair is seeded from
    // one seed.
    struct Draws
    {
        static constexpr juce::int64 laterRowsStream = 0x4c61746572526f77;
        std::array<juce::Random, 2> generators;
        void seed (juce::int64 spreadSeed)
        {
            generators[0].setSeed (spreadSeed);
            generators[1].setSeed (spreadSeed ^ laterRowsStream);
        }
        juce::Random& of (int drum) noexcept { return generators[drum < Pattern::firstRows ? 0 : 1]; }
    };

    // A hit's chance, drawn as the players draw it: once a step, the
    // repeats of a rolled step playing or not as its first does.
    class Chances
    {
    public:
        bool plays (const Hit& hit, juce::Random& random)
        {
            if (hit.chance >= 100)
                return true;
            auto& last = drawn[(size_t) hit.drum];
            if (hit.repeat == 0 || last.stepPpq != hit.stepPpq)
                last = { hit.stepPpq, random.nextInt (100) < hit.chance };
            return last.plays;
        }

    private:
        struct Drawn
        {
            double stepPpq = -1.0;
            bool plays = false;
        };
        std::array<Drawn, Pattern::numDrums> drawn {};
    };

    // Every step that is on and starts in [from, to), in time order (the
    // drums of one step kick to cymbal), following the chain from the
    // anchor; calls take for each. Swung steps fall where their swing puts
    // them; a rolled step's repeats divide the time to the next step
    // evenly.
    template <typename Take>
    void hitsBetween (const PatternBank& bank, Anchor anchor, double from, double to, Take&& take)
    {
        auto place = placeAt (bank, anchor, from);
        while (ppqOf (anchor, place.start) < to)
        {
            const auto& pattern = bank.patterns[(size_t) place.pattern];
            const auto roundInBar = ticksFromZero (anchor, place.start);
            for (int k = 0; k < pattern.length; ++k)
            {
                const auto startTicks = pattern.stepStartTicks (k, roundInBar);
                const auto at = ppqOf (anchor, place.start + startTicks);
                if (at >= to)
                    break;
                // A step that ends before from has no hit to give.
                const auto endTicks = k + 1 < pattern.length ? pattern.stepStartTicks (k + 1, roundInBar) : pattern.lengthTicks();
                if (ppqOf (anchor, place.start + endTicks) <= from)
                    continue;
                // The step's hits, every drum's repeats, put in time order
                // (drums kick to cymbal where they fall together).
                const auto lengthTicks = endTicks - startTicks;
                std::array<Hit, Pattern::numDrums * PatternStep::maxRoll> hits;
                size_t count = 0;
                for (int drum = 0; drum < Pattern::numDrums; ++drum)
                    if (const auto& step = pattern.rows[(size_t) drum][(size_t) k]; step.on)
                    {
                        const auto repeats = juce::jlimit (1, PatternStep::maxRoll, step.roll);
                        for (int repeat = 0; repeat < repeats; ++repeat)
                        {
                            const auto hitAt = at + (double) lengthTicks * repeat / repeats / (double) Pattern::ticksPerBeat;
                            if (hitAt >= from && hitAt < to)
                                hits[count++] = Hit { hitAt, place.pattern, k, drum, step.velocityOfRepeat (repeat), step.chance, repeat, step.tom, at };
                        }
                    }
                for (size_t i = 1; i < count; ++i) // an insertion sort: stable, and no allocation on the audio thread
                    for (auto j = i; j > 0 && hits[j].ppq < hits[j - 1].ppq; --j)
                        std::swap (hits[j], hits[j - 1]);
                for (size_t i = 0; i < count; ++i)
                    take (hits[i]);
            }
            place = { bank.nextOf (place.pattern), place.start + pattern.lengthTicks() };
        }
    }
} // namespace Timeline
