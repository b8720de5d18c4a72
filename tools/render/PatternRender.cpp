/*
 * Builds a one-track MIDI file from the hits Timeline::hitsBetween reports for a pattern. Tempo
 * and time signature go in at tick 0, then a note for each hit that survives its chance draw, then
 * the end marker.
 */
#include "PatternRender.h"

#include "Sequencer/Timeline.h"

namespace PatternRender
{
    namespace
    {
        // Rounds as the file must: 130 bpm gives 461538, which fileTempo turns back into about
        // 130.00013 bpm.
        juce::int64 microsecondsPerBeat (double bpm) { return std::llround (60.0e6 / bpm); }
    } // namespace

    double fileTempo (double bpm) { return 60.0e6 / (double) microsecondsPerBeat (bpm); }

    juce::MidiFile midiFileOf (const PatternBank& bank, int pattern, int bars, double bpm,
                               const std::array<int, Pattern::numDrums>& keys, std::optional<juce::int64> seed)
    {
        juce::MidiMessageSequence track;
        track.addEvent (juce::MidiMessage::tempoMetaEvent ((int) microsecondsPerBeat (bpm)), 0.0);
        track.addEvent (juce::MidiMessage::timeSignatureMetaEvent (4, 4), 0.0);

        // The chance drawn as the plug-in's player draws it, hit by hit.
        juce::Random chance;
        if (seed)
            chance.setSeed (*seed);

        const auto beats = 4.0 * bars;
        Timeline::hitsBetween (bank, { pattern, 0.0 }, 0.0, beats, [&] (const Timeline::Hit& hit)
                               {
                                   // A draw of 0 to 99 keeps the hit when it is below the chance,
                                   // so 25 keeps 0 to 24. Certain hits take no draw, so they never
                                   // shift a seeded sequence.
                                   if (hit.chance < 100 && chance.nextInt (100) >= hit.chance)
                                       return;
                                   const auto tick = (double) std::llround (hit.ppq * (double) Pattern::ticksPerBeat);
                                   // Velocity stays at 1 or more, because a note-on of velocity 0
                                   // means note-off.
                                   track.addEvent (juce::MidiMessage::noteOn (10, keys[(size_t) hit.drum], (juce::uint8) juce::jlimit (1, 127, hit.velocity)), tick);
                               });
        // Set at the end of the bars, so silence after the last hit still counts.
        track.addEvent (juce::MidiMessage::endOfTrack(), beats * (double) Pattern::ticksPerBeat);

        juce::MidiFile file;
        file.setTicksPerQuarterNote ((int) Pattern::ticksPerBeat);
        file.addTrack (track);
        return file;
    }
} // namespace PatternRender
