#pragma once

#include "Sequencer/Pattern.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <optional>

// A pattern rendered without a host: the notes the plug-in's sequencer plays
// from pattern N (following its chain) for a number of 4/4 bars at a tempo,
// from the first step, with each step's chance drawn as the plug-in draws
// it. Each note lasts until the next on its key (so that a DAW shows notes
// and the drums sound as the steps do), the last ones until the bars end.
// They are a Standard MIDI File (1200 ticks a quarter note, so every
// step falls on a tick; the tempo in whole microseconds a quarter note, as
// the file holds it), which --export-midi writes and the render plays
// through the same reading as any MIDI file: the file renders to the same
// bytes.
namespace PatternRender
{
    // The tempo a MIDI file holds for bpm (whole microseconds a beat).
    double fileTempo (double bpm);

    // pattern: 0 to 15. seed: the chance's; none draws anew.
    juce::MidiFile midiFileOf (const PatternBank& bank, int pattern, int bars, double bpm,
                               const std::array<int, Pattern::numDrums>& keys, std::optional<juce::int64> seed);
} // namespace PatternRender
