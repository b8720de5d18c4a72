#pragma once

#include "RenderJob.h"

#include <variant>

// MIDI in for the renderer.
namespace Midi
{
    // Every event of a Standard MIDI File, all tracks merged, placed on the
    // sample its time (through the file's tempo map) falls on. Returns an
    // error message instead when the file cannot be read as MIDI.
    std::variant<std::vector<TimedEvent>, juce::String> readFile (const juce::File& file, double sampleRate);

    // The same for a MIDI file in memory (its times in ticks).
    std::vector<TimedEvent> eventsOf (juce::MidiFile midiFile, double sampleRate);

    // Where a MIDI file in memory ends, in samples: its last event, the end
    // of its tracks among them.
    juce::int64 endOf (juce::MidiFile midiFile, double sampleRate);

    // A few bars of the first four drums with varied velocities, at 100 bpm,
    // on Tamborix's keys.
    std::vector<TimedEvent> demoGroove (double sampleRate);

    // The second demo: four bars of all eight drums, every tom among them,
    // at 100 bpm, on Tamborix's keys.
    std::vector<TimedEvent> fullKitGroove (double sampleRate);
} // namespace Midi
