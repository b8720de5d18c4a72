#pragma once

#include <array>
#include <optional>

#include <juce_core/juce_core.h>

// Places the host's musical position to the sample. Hosts round the PPQ
// they give (Ardour to 1/1920 of a quarter note: up to 8 samples at 97 BPM)
// but give the sample position exactly. At a steady tempo the position is a
// straight line through the samples, ppq = offset + sample × tempo, so once
// that line's offset is known every block's position follows exactly from
// its sample.
//
// The offset is worked out where a host's line starts: 0 when the tempo has
// held since the song's start; at a tempo change while the transport runs,
// the line through the change, which hosts put on a 1/16 note; after a jump
// (a loop, a relocation) a line met before at that tempo. Failing all of
// them, the host's own position starts the line. A position further from
// the line than the host's rounding (1/960 of a quarter note) starts
// another. Audio thread.
class GridAligner
{
public:
    void reset() noexcept;

    // The position to place steps from, for a block of numSamples starting
    // where the host says: its PPQ and tempo, and its sample position when
    // it gives one (without one the host's PPQ is taken as it is).
    double align (double ppq, double bpm, std::optional<juce::int64> sample, double sampleRate, int numSamples) noexcept;

    // How far from its line a host's position may lie, in quarter notes.
    static constexpr double tolerance = 1.0 / 960.0;

private:
    struct Line
    {
        double offset = 0.0, quartersPerSample = 0.0;
        double at (double sample) const noexcept { return offset + sample * quartersPerSample; }
    };

    std::optional<Line> current;
    std::array<Line, 8> seen {};
    size_t numSeen = 0, nextSeen = 0;
    double lastStart = 0.0, expectedNext = -1.0;
};
