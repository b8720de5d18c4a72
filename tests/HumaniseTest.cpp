// Guards humanised patterns: the moves drawn lie within their amounts and
// centre on the grid, repeat from the seed and leave everything alone where
// they are off; the plug-in's player plays, at any cut into blocks, exactly
// the notes the MIDI file of the same pattern and seed holds (early ones
// included, which the player must find ahead of the block they play in);
// and with humanise off the factory patterns' files are the ones they were.
#include <gtest/gtest.h>

#include "AllocationCounter.h"
#include "MidiOut/PatternMidi.h"
#include "Sequencer/Humanise.h"
#include "Sequencer/PatternPlayer.h"
#include "Util/FM/FMSignal.h"

#include <map>

namespace
{
    constexpr double humaniseRate = 48000.0;
    // The first four drums on Tamborix's keys, the later ones on none, as
    // in a session from before them: the files below were pinned then.
    const Pattern::Keys humaniseKeys { 36, 38, 42, 43, -1, -1, -1, -1, -1, -1 };

    // Every step of every drum on at velocity 90 (so no move is cut off at
    // 127), 64 1/16 steps; the hats rolled three times on every fourth step.
    PatternBank everyStepHumanised (int ms, int percent)
    {
        PatternBank bank;
        auto& pattern = bank.patterns[0];
        pattern.length = Pattern::maxSteps;
        pattern.humaniseTime = ms;
        pattern.humaniseVelocity = percent;
        for (auto& row : pattern.rows)
            for (auto& step : row)
                step = { true, 90, 100 };
        for (int k = 0; k < Pattern::maxSteps; k += 4)
            pattern.rows[2][(size_t) k].roll = 3;
        return bank;
    }

    struct PlayedNote
    {
        juce::int64 sample;
        int key, velocity;
        bool operator<(const PlayedNote& o) const { return std::tie (sample, key, velocity) < std::tie (o.sample, o.key, o.velocity); }
        bool operator== (const PlayedNote& o) const { return sample == o.sample && key == o.key && velocity == o.velocity; }
    };

    // The player run from position 0 at bpm in blocks of blockSize, for
    // length samples.
    std::vector<PlayedNote> playerNotes (const PatternBank& bank, double bpm, juce::int64 seed, int blockSize, juce::int64 length)
    {
        PatternPlayer player;
        player.prepare (humaniseRate);
        player.seed (seed);
        std::vector<PlayedNote> notes;
        juce::MidiBuffer midi;
        for (juce::int64 at = 0; at < length; at += blockSize)
        {
            midi.clear();
            const auto n = (int) std::min<juce::int64> (blockSize, length - at);
            player.process (bank, 0, { true, (double) at * bpm / 60.0 / humaniseRate, bpm }, n, humaniseKeys, midi);
            for (const auto m : midi)
                notes.push_back ({ at + m.samplePosition, m.getMessage().getNoteNumber(), m.getMessage().getVelocity() });
        }
        return notes;
    }

    // FNV-1a, 64 bits: a fingerprint of a file's bytes.
    juce::uint64 fingerprintOf (const void* data, size_t size)
    {
        juce::uint64 h = 0xcbf29ce484222325ull;
        for (size_t i = 0; i < size; ++i)
            h = (h ^ static_cast<const juce::uint8*> (data)[i]) * 0x100000001b3ull;
        return h;
    }

    // The file's note-ons, on the samples their ticks give.
    std::vector<PlayedNote> fileNotes (const juce::MidiFile& file, double bpm)
    {
        std::vector<PlayedNote> notes;
        const auto& track = *file.getTrack (0);
        for (const auto* e : track)
            if (e->message.isNoteOn())
                notes.push_back ({ std::llround (e->message.getTimeStamp() / (double) file.getTimeFormat() * 60.0 / bpm * humaniseRate),
                                   e->message.getNoteNumber(), e->message.getVelocity() });
        return notes;
    }
} // namespace

// Over 10,240 steps of all four drums at 20 ms and 30 %: every move within
// 20 ms and every velocity within 30 % of the step's, the moves' mean within
// 0.5 ms of the grid and spread as a difference of two uniform draws (a
// standard deviation of 20/sqrt(6), 8.2 ms); the repeats of a rolled step
// move and change together; the same seed draws the same, another seed
// otherwise; a pattern with humanise off moves nothing and draws nothing.
TEST (Humanise, MovesLieWithinTheAmountsAroundTheGridAndRepeatFromTheSeed)
{
    const auto draw = [] (const PatternBank& bank, juce::int64 seed)
    {
        juce::Random random (FMSignal::spreadSeed (seed));
        Humanise humanise;
        std::vector<std::pair<Timeline::Hit, Humanise::Played>> played;
        Timeline::hitsBetween (bank, {}, 0.0, 40 * 16.0, [&] (const Timeline::Hit& hit)
                               {
                                   played.emplace_back (hit, humanise.apply (hit, bank.patterns[0], 120.0, random));
                               });
        return played;
    };
    const auto bank = everyStepHumanised (20, 30);
    const auto played = draw (bank, 11);

    double sum = 0.0, squares = 0.0, velocities = 0.0;
    int steps = 0, farEarly = 0, farLate = 0;
    std::array<Humanise::Played, Pattern::numDrums> firstRepeat {}; // each drum's step's

    for (const auto& [hit, p] : played)
    {
        const auto ms = (double) p.ticks / (double) Pattern::ticksPerBeat * 500.0; // 120 BPM: 500 ms a beat
        ASSERT_LE (std::abs (ms), 20.0);
        ASSERT_GE (p.velocity, 63); // 90 less 30 %, rounded inwards
        ASSERT_LE (p.velocity, 117);
        if (hit.repeat > 0)
        {
            EXPECT_EQ (p.ticks, firstRepeat[(size_t) hit.drum].ticks);
            EXPECT_EQ (p.velocity, firstRepeat[(size_t) hit.drum].velocity);
            continue;
        }
        firstRepeat[(size_t) hit.drum] = p;
        ++steps;
        sum += ms;
        squares += ms * ms;
        velocities += p.velocity;
        farEarly += ms < -15.0 ? 1 : 0;
        farLate += ms > 15.0 ? 1 : 0;
    }
    ASSERT_GE (steps, 10000);
    const auto mean = sum / steps;
    EXPECT_LT (std::abs (mean), 0.5);
    const auto deviation = std::sqrt (squares / steps - mean * mean);
    EXPECT_NEAR (deviation, 20.0 / std::sqrt (6.0), 0.4);
    EXPECT_GT (farEarly, steps / 100);
    EXPECT_GT (farLate, steps / 100);
    EXPECT_NEAR (velocities / steps, 90.0, 0.5);

    const auto again = draw (bank, 11), other = draw (bank, 12);
    ASSERT_EQ (again.size(), played.size());
    auto sameAsOther = 0;
    for (size_t i = 0; i < played.size(); ++i)
    {
        EXPECT_EQ (again[i].second.ticks, played[i].second.ticks);
        EXPECT_EQ (again[i].second.velocity, played[i].second.velocity);
        sameAsOther += other[i].second.ticks == played[i].second.ticks ? 1 : 0;
    }
    EXPECT_LT (sameAsOther, (int) played.size() / 10);

    // Off: on the grid at the step's velocity, and the generator untouched.
    juce::Random random (5), fresh (5);
    Humanise humanise;
    const auto off = everyStepHumanised (0, 0);
    Timeline::hitsBetween (off, {}, 0.0, 16.0, [&] (const Timeline::Hit& hit)
                           {
                               const auto p = humanise.apply (hit, off.patterns[0], 120.0, random);
                               EXPECT_EQ (p.ticks, 0);
                               EXPECT_EQ (p.velocity, 90);
                           });
    EXPECT_EQ (random.nextInt(), fresh.nextInt());
}

// The plug-in's player and the MIDI file of the same pattern and seed: every
// note the file holds plays on the sample its tick gives, at its velocity,
// through blocks of 1, 17, 512 and 4096 samples (hits drawn early are found
// a block or more ahead), at 120 BPM to the sample and at 97.3 within one
// (ticks there fall between samples); the player plays nothing else before
// the file's bars end, but for the first step of the round after them
// drawn early. Playing a humanised bank allocates nothing.
TEST (Humanise, ThePlayerPlaysTheNotesTheFileHolds)
{
    auto bank = everyStepHumanised (20, 30);
    bank.patterns[0].length = 16;
    bank.patterns[0].swing = 58;
    for (const auto bpm : { 120.0, 97.3 })
    {
        const auto file = PatternMidi::midiFileOf (bank, 0, 4, bpm, humaniseKeys, 21);
        const auto want = fileNotes (file, bpm);
        ASSERT_GT (want.size(), 250u);
        const auto end = std::llround (16.0 * 60.0 / bpm * humaniseRate);
        const auto tolerance = bpm == 120.0 ? 0 : 1;
        for (const auto blockSize : { 1, 17, 512, 4096 })
        {
            SCOPED_TRACE (juce::String (bpm) + " BPM, blocks of " + juce::String (blockSize));
            auto got = playerNotes (bank, bpm, 21, blockSize, end + 4096);
            // The player's notes in the file's order: by key, then time.
            std::map<int, std::vector<PlayedNote>> byKey, wantByKey;
            for (const auto& n : got)
                byKey[n.key].push_back (n);
            for (const auto& n : want)
                wantByKey[n.key].push_back (n);
            for (auto& [key, notes] : wantByKey)
            {
                auto& played = byKey[key];
                std::sort (notes.begin(), notes.end());
                std::sort (played.begin(), played.end());
                ASSERT_GE (played.size(), notes.size()) << key;
                for (size_t i = 0; i < notes.size(); ++i)
                {
                    EXPECT_LE (std::abs (played[i].sample - notes[i].sample), tolerance) << key << " " << i;
                    EXPECT_EQ (played[i].velocity, notes[i].velocity) << key << " " << i;
                }
                // Past the file's notes: only what the next round plays,
                // from 20 ms before the bars' end.
                for (size_t i = notes.size(); i < played.size(); ++i)
                    EXPECT_GE (played[i].sample, end - std::llround (0.020 * humaniseRate)) << key;
            }
        }
    }

    PatternPlayer player;
    player.prepare (humaniseRate);
    juce::MidiBuffer midi;
    midi.ensureSize (64 * 1024);
    for (int block = 0; block < 4; ++block) // the first blocks allocate nothing either
    {
        ScopedAllocationCounter allocations;
        for (juce::int64 at = 0; at < 96000; at += 256)
        {
            midi.clear();
            player.process (bank, 0, { true, (double) at * 2.0 / humaniseRate, 120.0 }, 256, humaniseKeys, midi);
        }
        EXPECT_EQ (allocations.count(), 0u);
    }
}

// A jump or a stop drops the hits that waited for a later block: after a
// loop back to the pattern's start, each pass plays the same number of
// notes, none doubled, and a stop plays nothing more.
TEST (Humanise, AJumpOrAStopDropsWhatWaited)
{
    const auto bank = everyStepHumanised (20, 0);
    PatternPlayer player;
    player.prepare (humaniseRate);
    player.seed (3);
    juce::MidiBuffer midi;
    const auto bar = (juce::int64) (2.0 * humaniseRate); // 4 beats at 120 BPM
    std::vector<int> perPass;
    for (int pass = 0; pass < 3; ++pass)
    {
        auto notes = 0;
        for (juce::int64 at = 0; at < bar; at += 480)
        {
            midi.clear();
            player.process (bank, 0, { true, (double) at * 2.0 / humaniseRate, 120.0 }, 480, humaniseKeys, midi);
            notes += midi.getNumEvents();
        }
        perPass.push_back (notes);
    }
    // 16 steps a bar, four drums, the hats' every fourth step three hits:
    // 16 * 4 + 4 * 2; the first step of the next pass, drawn early, may be
    // played late in a pass and then not again.
    for (const auto n : perPass)
    {
        EXPECT_GE (n, 16 * 4 + 4 * 2 - 4);
        EXPECT_LE (n, 16 * 4 + 4 * 2 + 4);
    }

    // Stopped just before a step (0.01 beats, 5 ms: its drums drawn later
    // than that wait), then started where no step lies within a block and
    // the lead (100.6; steps at 100.5 and 100.75): nothing plays.
    const auto blockEndingAt = [&] (double ppq)
    {
        midi.clear();
        player.process (bank, 0, { true, ppq - 480 * 2.0 / humaniseRate, 120.0 }, 480, humaniseKeys, midi);
    };
    blockEndingAt (0.0);
    for (double ppq = 0.04; ppq <= 0.24 + 1.0e-9; ppq += 0.02)
        blockEndingAt (ppq);
    player.process (bank, 0, { false, 0.24, 120.0 }, 480, humaniseKeys, midi);
    midi.clear();
    player.process (bank, 0, { true, 100.6, 120.0 }, 480, humaniseKeys, midi);
    EXPECT_EQ (midi.getNumEvents(), 0);
}

// With humanise off, every factory pattern's MIDI file is the one it was
// (4 bars at 97.3 BPM with seed 7, so that chances are drawn; the files'
// FNV-1a fingerprints from before humanise was written), on the keys of a
// session from before the later drums (their rows, which the factory
// grooves gained, have no key there and draw from generators of their own).
// Its render comes from that file, so that stays too.
TEST (Humanise, OffTheFactoryPatternsFilesAreTheOnesTheyWere)
{
    const juce::uint64 fingerprints[PatternBank::numPatterns] = {
        0x62278155a26cc2f2ull,
        0x04813792f6b141e1ull,
        0xdaea5d3edb957d6full,
        0xa9395992b4d56649ull,
        0x33da70e6baa312cdull,
        0x500ac5ef4e81bf8full,
        0x73dd9b3d6b4f9e2full,
        0xce1208c9398b2ea6ull,
        0x52a7809ef0c9c5ceull,
        0xe1730a8ec50e652eull,
        0xa822ed110666bdcdull,
        0x196814421479afd0ull,
        0x33f2aeea3af03726ull,
        0xb9538a4188d3b36cull,
        0x3258059b6bfed5e7ull,
        0x36e0abfdafe79ae6ull,
    };
    for (int p = 0; p < PatternBank::numPatterns; ++p)
    {
        juce::MemoryOutputStream out;
        PatternMidi::midiFileOf (PatternBank::factory(), p, 4, 97.3, humaniseKeys, 7).writeTo (out, 1);
        EXPECT_EQ (fingerprintOf (out.getData(), out.getDataSize()), fingerprints[p]) << "pattern " << p + 1;
    }
}
