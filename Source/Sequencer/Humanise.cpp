#include "Sequencer/Humanise.h"

Humanise::Played Humanise::apply (const Timeline::Hit& hit, const Pattern& pattern, double bpm, juce::Random& random)
{
    const auto velocity = juce::jlimit (1, 127, hit.velocity);
    if (pattern.humaniseTime <= 0 && pattern.humaniseVelocity <= 0)
        return { 0, velocity };

    auto& d = drawn[(size_t) juce::jlimit (0, Pattern::numDrums - 1, hit.drum)];
    if (hit.repeat == 0 || d.stepPpq != hit.stepPpq)
    {
        d.stepPpq = hit.stepPpq;
        d.time = random.nextFloat() - random.nextFloat();
        d.velocity = random.nextFloat() - random.nextFloat();
    }

    const auto ms = d.time * (double) juce::jlimit (0, Pattern::maxHumaniseTime, pattern.humaniseTime);
    const auto ticks = (juce::int64) (ms / 60000.0 * juce::jmax (1.0, bpm) * (double) Pattern::ticksPerBeat); // towards zero
    // Rounded to a whole velocity that still lies within the amount.
    const auto amount = juce::jlimit (0, Pattern::maxHumaniseVelocity, pattern.humaniseVelocity) / 100.0;
    const auto lowest = (int) std::ceil (velocity * (1.0 - amount) - 1.0e-9);
    const auto highest = (int) std::floor (velocity * (1.0 + amount) + 1.0e-9);
    const auto moved = juce::jlimit (lowest, highest, (int) std::lround (velocity * (1.0 + d.velocity * amount)));
    return { ticks, juce::jlimit (1, 127, moved) };
}

int Humanise::leadMs (const PatternBank& bank)
{
    auto lead = 0;
    for (const auto& pattern : bank.patterns)
        lead = std::max (lead, juce::jlimit (0, Pattern::maxHumaniseTime, pattern.humaniseTime));
    return lead;
}
