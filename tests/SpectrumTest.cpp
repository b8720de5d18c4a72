// Guards where each drum's energy lies: the kick low, the hi-hat high, the
// snare and the wood block in between, and each cutoff moving the balance
// its way. A filter of the wrong mode or at the wrong cutoff fails here.
#include <gtest/gtest.h>

#include "Measure.h"
#include "RenderHelpers.h"

using namespace RenderHelpers;

namespace
{
    constexpr double rate = 48000.0;
    constexpr int hitAt = 4800;
    constexpr int window = 13; // 2^13 samples, 0.17 s from the hit

    struct Drum
    {
        const char* name;
        int note;
        const char* levelId;
    };

    const Drum drums[] = {
        { "kick", 36, "KICK_LEVEL" },
        { "snare", 38, "SNARE_LEVEL" },
        { "hi-hat", 42, "HIHAT_LEVEL" },
        { "wood block", 43, "WOOD_LEVEL" },
    };

    // One hit of the drum alone (the others at level 0), as a power spectrum.
    std::vector<double> spectrumOf (const Drum& drum, const std::vector<std::pair<const char*, float>>& settings = {})
    {
        auto processor = makeProcessor (3);
        for (const auto& other : drums)
            if (&other != &drum)
                setParameter (*processor, other.levelId, 0.0f);
        for (const auto& [id, value] : settings)
            setParameter (*processor, id, value);

        const auto out = render (*processor, rate, 512, hitAt + (1 << window), { noteOn (hitAt, drum.note) });
        return Measure::powerSpectrum (out[0], hitAt, window);
    }
} // namespace

TEST (Spectrum, EachDrumsEnergyLiesWhereItsFiltersPutIt)
{
    // Where each drum's power lies at the defaults: its centroid, and the
    // share of its power in the band its filters leave it. (Measured: kick
    // 45 Hz and 99 % below 150 Hz; snare 175 Hz and 50 % from 150 Hz to 3 kHz;
    // hi-hat 6.3 kHz and 71 % above 4 kHz; wood block 595 Hz and 68 % from
    // 300 Hz to 3 kHz.)
    struct Case
    {
        const Drum& drum;
        double lowestCentroid, highestCentroid;
        double bandFrom, bandTo, leastShare;
    };

    const Case cases[] = {
        { drums[0], 30.0, 70.0, 0.0, 150.0, 0.95 },
        { drums[1], 125.0, 250.0, 150.0, 3000.0, 0.35 },
        { drums[2], 4500.0, 9000.0, 4000.0, 24000.0, 0.6 },
        { drums[3], 420.0, 850.0, 300.0, 3000.0, 0.5 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.drum.name);
        const auto power = spectrumOf (c.drum);
        const auto centroid = Measure::spectralCentroid (power, rate);
        EXPECT_GT (centroid, c.lowestCentroid);
        EXPECT_LT (centroid, c.highestCentroid);
        EXPECT_GT (Measure::bandShare (power, rate, c.bandFrom, c.bandTo), c.leastShare);

        // The global low-pass at 1 kHz takes the power above 2 kHz down.
        const auto above2k = Measure::bandShare (power, rate, 2000.0, 24000.0);
        const auto filtered = spectrumOf (c.drum, { { "GLOBAL_CUTOFF", 1000.0f } });
        EXPECT_LT (Measure::bandShare (filtered, rate, 2000.0, 24000.0), 0.5 * above2k);
    }

    // The wood block's own low-pass at 1 kHz moves it down too.
    const auto wood = spectrumOf (drums[3]);
    const auto darker = spectrumOf (drums[3], { { "WOOD_CUTOFF", 1000.0f } });
    EXPECT_LT (Measure::spectralCentroid (darker, rate), 0.75 * Measure::spectralCentroid (wood, rate));
    EXPECT_LT (Measure::bandShare (darker, rate, 2000.0, 24000.0), 0.5 * Measure::bandShare (wood, rate, 2000.0, 24000.0));
}
