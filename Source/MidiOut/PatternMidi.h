#pragma once

#include "Sequencer/Pattern.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <optional>

// A pattern as a MIDI file, for the renderer's --export-midi and for the
// window's "Drag MIDI" and "Export MIDI...": the notes the plug-in's sequencer plays
// from pattern N (following its chain) for a number of 4/4 bars at a tempo,
// from the first step, with each step's chance drawn as the plug-in draws
// it. Each note lasts until the next on its key (so that a DAW shows notes
// and the drums sound as the steps do), the last ones until the bars end.
// They are a Standard MIDI File (1200 ticks a quarter note, so every
// step falls on a tick, or a multiple of that up to 14400 that puts every
// repeat of a rolled step on one too; the tempo in whole microseconds a quarter note, as
// the file holds it), which --export-midi writes and the render plays
// through the same reading as any MIDI file: the file renders to the same
// bytes.
namespace PatternMidi
{
    // pattern: 0 to 15. seed: the chance's; none draws anew.
    juce::MidiFile midiFileOf (const PatternBank& bank, int pattern, int bars, double bpm,
                               const Pattern::Keys& keys, std::optional<juce::int64> seed);

    // How many whole bars the chain from pattern takes to come back to where
    // it started (a pattern that plays itself: its own length), rounded up,
    // 1 to maxChainBars.
    static constexpr int maxChainBars = 256;
    int chainBars (const PatternBank& bank, int pattern);

    // Writes file whole or not at all: through a temporary file beside it,
    // moved into place; on failure the reason, and nothing left behind.
    juce::Result write (const juce::MidiFile& midi, const juce::File& file);
} // namespace PatternMidi
