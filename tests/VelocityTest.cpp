// Guards velocity that shapes the sound: with a drum's velocity amount at 1,
// softer hits are shorter and darker (decay to -40 dB and spectral centroid
// fall with velocity, the softest clearly), and the wood block's level
// follows velocity; at 0 every drum sounds as it always did, the wood block
// ignoring velocity.
#include <gtest/gtest.h>

#include "Measure.h"
#include "RenderHelpers.h"

using namespace RenderHelpers;

namespace
{
    struct DrumCase
    {
        const char* name;
        int note;
        const char* amountId;
    };
    const DrumCase drumCases[] = {
        { "kick", 36, "KICK_VELOCITY" },
        { "snare", 38, "SNARE_VELOCITY" },
        { "hi-hat", 42, "HIHAT_VELOCITY" },
        { "wood block", 43, "WOOD_VELOCITY" },
    };
    constexpr double velocityRate = 48000.0;

    Measure::Signal hit (const DrumCase& drum, int velocity, float amount)
    {
        auto processor = makeProcessor (5, 1);
        setParameter (*processor, drum.amountId, amount);
        return render (*processor, velocityRate, 512, (int) velocityRate * 2, { noteOn (0, drum.note, (float) velocity / 127.0f) })[0];
    }

    // Seconds from the peak until the hit last stands above -40 dB of it.
    double decaySeconds (const Measure::Signal& s)
    {
        const auto peak = Measure::peak (s);
        const auto from = Measure::firstAbove (s, (float) (0.999 * peak));
        return (double) (Measure::lastAbove (s, (float) (0.01 * peak)) - from) / velocityRate;
    }

    double centroid (const Measure::Signal& s)
    {
        const auto from = Measure::firstAbove (s, (float) (0.01 * Measure::peak (s)));
        return Measure::spectralCentroid (Measure::powerSpectrum (s, from, 12), velocityRate);
    }
} // namespace

TEST (Velocity, AtFullAmountSofterHitsAreShorterAndDarker)
{
    const int velocities[] = { 127, 100, 70, 40 };
    for (const auto& drum : drumCases)
    {
        SCOPED_TRACE (drum.name);
        std::vector<double> decays, centroids, peaks;
        for (const auto velocity : velocities)
        {
            const auto s = hit (drum, velocity, 1.0f);
            decays.push_back (decaySeconds (s));
            centroids.push_back (centroid (s));
            peaks.push_back (Measure::peak (s));
            std::cout << drum.name << " v" << velocity << ": decay " << decays.back() << " s, centroid " << centroids.back() << " Hz, peak " << peaks.back() << "\n";
        }
        for (size_t i = 1; i < decays.size(); ++i)
        {
            EXPECT_LT (decays[i], decays[i - 1]) << "velocity " << velocities[i];
            EXPECT_LT (centroids[i], centroids[i - 1]) << "velocity " << velocities[i];
            EXPECT_LT (peaks[i], peaks[i - 1]) << "velocity " << velocities[i];
        }
        EXPECT_TRUE (decays.back() <= 0.75 * decays.front() || centroids.back() <= 0.85 * centroids.front())
            << "the softest hit is at least 25 % shorter or 15 % darker";
    }
}

TEST (Velocity, AtZeroTheWoodBlockIgnoresVelocityAndEveryAmountChangesNothingAtFullVelocity)
{
    const auto& wood = drumCases[3];
    EXPECT_EQ (hit (wood, 40, 0.0f), hit (wood, 127, 0.0f));
    for (const auto& drum : drumCases)
        EXPECT_EQ (hit (drum, 127, 1.0f), hit (drum, 127, 0.0f)) << drum.name;
}
