#include "Sequencer/Timeline.h"

namespace Timeline
{
    Place placeAt (const PatternBank& bank, Anchor anchor, double ppq)
    {
        Place place { juce::jlimit (0, PatternBank::numPatterns - 1, anchor.pattern), 0 };
        if (! (ppq > anchor.ppq) || ! std::isfinite (ppq))
            return place;

        // The last tick at or before ppq (positions past 2^62 ticks are not
        // songs).
        const auto target = (juce::int64) std::floor (std::min ((ppq - anchor.ppq) * (double) Pattern::ticksPerBeat, 4.0e18));

        // Walk the chain until it comes back to a pattern it met: from there
        // it repeats, and whole rounds of it are skipped at once.
        std::array<juce::int64, PatternBank::numPatterns> metAt;
        metAt.fill (-1);
        auto skipped = false;
        for (;;)
        {
            const auto length = bank.patterns[(size_t) place.pattern].lengthTicks();
            if (place.start + length > target)
                return place;

            if (! skipped && metAt[(size_t) place.pattern] >= 0)
            {
                const auto round = place.start - metAt[(size_t) place.pattern];
                place.start += (target - place.start) / round * round;
                skipped = true;
                continue;
            }
            metAt[(size_t) place.pattern] = place.start;
            place = { bank.nextOf (place.pattern), place.start + length };
        }
    }
} // namespace Timeline
