#pragma once

#include "RenderJob.h"

#include <ostream>

// What rolls make, measured: for a scope and an amount, a number of seeded
// rolls, each from a factory kit in turn (roll i from kit i mod 16, with
// seed i), through the renderer's own --kit and --roll. For each roll: the
// demo groove's peak (and two seconds after it) and whether every sample is finite; each rolled drum's
// own hit (velocity 100, one second, mono): its peak, its spectral centroid
// and its band levels (third octaves, 31.5 Hz to 16 kHz, in dB).
//
// Distances are the root mean square of the band-level differences of the
// rolled drums' hits, in dB: between two rolls from the same kit (rolls i
// and i + 16), and between a roll and the kit it started from.
namespace RollStatistics
{
    struct Row
    {
        Rolls::Scope scope = Rolls::Scope::kit;
        float amount = 1.0f;
        int rolls = 0;
        int notFinite = 0;                                                               // rolls with a sample that is not a finite number
        int inaudible = 0;                                                               // rolls with a rolled drum whose hit peaks at or below -30 dBFS
        double quietestHitDb = 0;                                                        // the quietest rolled drum's hit peak over all rolls, dBFS
        int clipped = 0;                                                                 // rolls whose demo peaks above 0 dBFS
        double loudestDemoDb = 0;                                                        // dBFS
        double pairMedian = 0, pairFifth = 0;                                            // distance between rolls from one kit, dB
        double startMedian = 0, startFifth = 0;                                          // distance from the start, dB
        std::array<double, PlayerSetup::numDrums> lowestCentroid {}, highestCentroid {}; // of each drum's hit, Hz (rolled drums only)
        std::array<double, PlayerSetup::numDrums> quietestDb {};                         // each drum's quietest hit peak, dBFS
    };

    // withDemo false leaves the demo out (its two columns stay empty): the
    // hits alone, for a quick look.
    Row measure (Rolls::Scope scope, float amount, int rolls, bool withDemo = true);

    // The scopes (every one when empty) at the amounts (1 and 0.2 when
    // none), as a table.
    void run (std::ostream& out, int rolls, const std::vector<Rolls::Scope>& scopes, std::optional<float> amount);
} // namespace RollStatistics
