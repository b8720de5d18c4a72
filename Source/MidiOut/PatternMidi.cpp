#include "MidiOut/PatternMidi.h"

#include "Sequencer/Humanise.h"
#include "Sequencer/Timeline.h"
#include "Util/FM/FMSignal.h"

namespace PatternMidi
{
    namespace
    {
        juce::int64 microsecondsPerBeat (double bpm) { return std::llround (60.0e6 / bpm); }
    } // namespace

    juce::MidiFile midiFileOf (const PatternBank& bank, int pattern, int bars, double bpm,
                               const Pattern::Keys& keys, std::optional<juce::int64> seed)
    {
        juce::MidiMessageSequence track;
        track.addEvent (juce::MidiMessage::textMetaEvent (3, "Tamborix pattern " + juce::String (pattern + 1)), 0.0);
        track.addEvent (juce::MidiMessage::tempoMetaEvent ((int) microsecondsPerBeat (bpm)), 0.0);
        // 4/4 with the standard 24 MIDI clocks a click and 8 32nds a quarter
        // note (JUCE's own time-signature event writes 1 and 96).
        const juce::uint8 fourFour[] = { 0xff, 0x58, 0x04, 4, 2, 24, 8 };
        track.addEvent (juce::MidiMessage (fourFour, (int) sizeof (fourFour)), 0.0);

        // The chance and the humanising drawn as the plug-in's player draws
        // them, hit by hit.
        Timeline::Draws chance, humaniseRandom;
        if (seed)
        {
            chance.seed (FMSignal::spreadSeed (*seed));
            humaniseRandom.seed (FMSignal::spreadSeed (*seed ^ Humanise::seedStream));
        }
        Timeline::Chances chances;
        Humanise humanise;

        // Each note where it plays: its step's place in the pattern's ticks
        // (a rolled step's repeats may fall between them) and its humanised
        // move.
        struct Note
        {
            double ticks;
            juce::int64 moved;
            int key, velocity;
            juce::int64 tick = 0; // in the file's ticks
        };
        std::vector<Note> notes;
        const auto beats = 4.0 * bars;
        Timeline::hitsBetween (bank, { pattern, 0.0 }, 0.0, beats, [&] (const Timeline::Hit& hit)
                               {
                                   if (! chances.plays (hit, chance.of (hit.drum)))
                                       return;
                                   const auto played = humanise.apply (hit, bank.patterns[(size_t) hit.pattern], bpm, humaniseRandom.of (hit.drum));
                                   // A drum without a key has no note.
                                   if (const auto key = keys[Pattern::keySlotOf (hit.drum, hit.tom)]; key >= 0 && key <= 127)
                                       notes.push_back ({ hit.ppq * (double) Pattern::ticksPerBeat, played.ticks, key, played.velocity });
                               });

        // The file's ticks: the pattern's 1200 a quarter note, or as many
        // times that as puts every repeat on a tick of its own (a 1/32
        // rolled 4 times repeats every 37.5 ticks: 2400 a quarter note).
        int finer = 1;
        for (const auto times : { 1, 2, 3, 4, 6, 12 })
        {
            finer = times;
            if (std::all_of (notes.begin(), notes.end(), [times] (const Note& n)
                             {
                                 return std::abs (n.ticks * times - std::round (n.ticks * times)) < 1.0e-6;
                             }))
                break;
        }
        // Held within the bars, in time order (a humanised step may pass the
        // next one on its key).
        const auto end = (juce::int64) std::llround (beats * (double) Pattern::ticksPerBeat) * finer;
        for (auto& n : notes)
            n.tick = juce::jlimit ((juce::int64) 0, end - 1, std::llround (n.ticks * finer) + n.moved * finer);
        std::stable_sort (notes.begin(), notes.end(), [] (const Note& a, const Note& b)
                          {
                              return a.tick < b.tick;
                          });

        // Each note lasts until the next on its key starts, its note-off
        // just before that note-on: the drums sound exactly as the plug-in's
        // steps, which send no note-offs (a drum hit again is released at
        // that sample all the same). The last notes end where the bars do.
        // Drums that share a key and a tick are one note, at the louder
        // velocity: a note that ends where it starts is one a DAW drops.
        std::array<bool, 128> sounding {};
        std::array<juce::MidiMessageSequence::MidiEventHolder*, 128> lastOn {};
        for (const auto& note : notes)
        {
            const auto tick = (double) note.tick;
            const auto velocity = (juce::uint8) note.velocity;
            auto*& last = lastOn[(size_t) note.key];
            if (last != nullptr && last->message.getTimeStamp() == tick)
            {
                if (velocity > last->message.getVelocity())
                    last->message = juce::MidiMessage::noteOn (10, note.key, velocity).withTimeStamp (tick);
                continue;
            }
            if (sounding[(size_t) note.key])
                track.addEvent (juce::MidiMessage::noteOff (10, note.key), tick);
            sounding[(size_t) note.key] = true;
            last = track.addEvent (juce::MidiMessage::noteOn (10, note.key, velocity), tick);
        }
        for (int key = 0; key < 128; ++key)
            if (sounding[(size_t) key])
                track.addEvent (juce::MidiMessage::noteOff (10, key), (double) end);
        track.addEvent (juce::MidiMessage::endOfTrack(), (double) end);

        juce::MidiFile file;
        file.setTicksPerQuarterNote ((int) Pattern::ticksPerBeat * finer);
        file.addTrack (track);
        return file;
    }

    int chainBars (const PatternBank& bank, int pattern)
    {
        // The chain ends in a cycle; its length from the start until a
        // pattern comes round again.
        std::array<bool, PatternBank::numPatterns> seen {};
        juce::int64 ticks = 0;
        for (auto p = juce::jlimit (0, PatternBank::numPatterns - 1, pattern); ! seen[(size_t) p]; p = bank.nextOf (p))
        {
            seen[(size_t) p] = true;
            ticks += bank.patterns[(size_t) p].lengthTicks();
        }
        const auto bars = (ticks + Pattern::ticksPerBar - 1) / Pattern::ticksPerBar;
        return (int) juce::jlimit ((juce::int64) 1, (juce::int64) maxChainBars, bars);
    }

    juce::Result write (const juce::MidiFile& midi, const juce::File& file)
    {
        if (file.isDirectory())
            return juce::Result::fail (file.getFullPathName() + " is a folder");
        if (! file.getParentDirectory().isDirectory())
            return juce::Result::fail ("there is no folder " + file.getParentDirectory().getFullPathName());
        const juce::TemporaryFile temporary (file);
        {
            juce::FileOutputStream out (temporary.getFile());
            if (! out.openedOk() || ! midi.writeTo (out, 1) || (out.flush(), out.getStatus().failed()))
                return juce::Result::fail ("cannot write in " + file.getParentDirectory().getFullPathName());
        }
        if (! temporary.overwriteTargetFileWithTemporary())
            return juce::Result::fail ("cannot write " + file.getFullPathName());
        return juce::Result::ok();
    }
} // namespace PatternMidi
