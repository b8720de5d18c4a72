/*
 * Replaces the host's rounded PPQ with a point on a straight line through the sample positions.
 * align keeps the current line while it fits, and otherwise takes the first candidate that does.
 * Calls must follow block order, since each leaves its start and expected end for the next to tell
 * running on from a jump.
 */
#include "Transport/GridAligner.h"

void GridAligner::reset() noexcept
{
    current.reset();
    numSeen = nextSeen = 0;
    expectedNext = -1.0;
}

double GridAligner::align (double ppq, double bpm, std::optional<juce::int64> sample, double sampleRate, int numSamples) noexcept
{
    if (! sample || ! std::isfinite (ppq) || ! (bpm > 0.0) || ! (sampleRate > 0.0))
    {
        current.reset();
        expectedNext = -1.0;
        return ppq;
    }

    const auto k = bpm / 60.0 / sampleRate;
    const auto f = (double) *sample;
    const auto fits = [&] (const Line& line)
    {
        return std::abs (line.quartersPerSample - k) <= 1.0e-9 * k && std::abs (line.at (f) - ppq) <= tolerance;
    };
    const auto ranOn = f == expectedNext;

    std::optional<Line> chosen;
    if (current && fits (*current))
    {
        chosen = current;
    }
    else
    {
        // A tempo change inside the last block, which ran on into this one:
        // the line through the change, put on the nearest 1/16 note.
        if (current && ranOn && std::abs (current->quartersPerSample - k) > 1.0e-9 * k)
        {
            const auto was = *current;
            // Where the old line meets a line of the new tempo through the host's position; the
            // tempos differ here, so the divisor is not zero. A meeting point at 3.26 quarters
            // snaps to 52 / 16 = 3.25.
            const auto changeSample = (ppq - was.offset - f * k) / (was.quartersPerSample - k);
            const auto change = std::round (was.at (changeSample) * 16.0) / 16.0;
            const auto snappedSample = (change - was.offset) / was.quartersPerSample;
            const Line through { change - snappedSample * k, k };
            if (snappedSample >= lastStart - 0.5 && snappedSample <= f + 0.5 && fits (through))
                chosen = through;
        }
        // The same tempo since the start.
        if (! chosen && fits (Line { 0.0, k }))
            chosen = Line { 0.0, k };
        // A line met before (a loop back over a tempo change).
        for (size_t i = 0; ! chosen && i < numSeen; ++i)
            if (fits (seen[i]))
                chosen = seen[i];
        if (! chosen)
            chosen = Line { ppq - f * k, k };

        // The line being left is stored before it is overwritten; after eight, the oldest gives
        // way.
        if (current)
        {
            seen[nextSeen] = *current;
            nextSeen = (nextSeen + 1) % seen.size();
            numSeen = std::min (numSeen + 1, seen.size());
        }
        current = chosen;
    }

    lastStart = f;
    expectedNext = f + (double) std::max (0, numSamples);
    return current->at (f);
}
