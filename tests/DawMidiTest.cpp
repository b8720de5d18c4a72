// Guards playing as a DAW plays: note-offs, short and overlapping notes,
// every drum under every other, notes on block boundaries, every block size.
// A stop must never cut a drum dead: the wood block, stopped by its note-off
// or by another drum's note, releases over 0.1 s from where the stop finds
// it, and nothing in any kit clicks where no drum of its own starts.
#include <gtest/gtest.h>

#include "Measure.h"
#include "QuietConsole.h"
#include "RenderHelpers.h"
#include "State/Kits.h"

using namespace RenderHelpers;

namespace
{
    constexpr double dawRate = 48000.0;

    int msOf (double milliseconds) { return (int) std::lround (milliseconds * dawRate / 1000.0); }

    Event noteOff (int sample, int note) { return { sample, juce::MidiMessage::noteOff (1, note) }; }

    // The wood block alone, dry (no room), so that its envelope shows.
    std::unique_ptr<TamborixAudioProcessor> dryWood()
    {
        auto processor = makeProcessor (1, 1);
        setParameter (*processor, "WOOD_REVERB", 0.0f);
        setParameter (*processor, "WOOD_DECAY", 0.5f);
        setParameter (*processor, "KICK_LEVEL", 0.0f);
        return processor;
    }

    double rmsAround (const Measure::Signal& s, int at) { return Measure::rms (s, (size_t) at, (size_t) (at + msOf (2.0))); }
} // namespace

TEST (DawMidi, WoodBlockReleasesOverATenthOfASecondFromWhereTheStopFindsIt)
{
    // The same hit rendered with and without the stop: their ratio is the
    // release over the envelope the hit would have had, whatever the
    // waveform under it.
    struct Stop
    {
        const char* name;
        bool byKick; // another drum's note, or the wood block's own note-off
    };
    for (const auto stop : { Stop { "its note-off", false }, Stop { "a kick", true } })
        for (const auto blockSize : { 1, 64, 512, 4096 })
            for (const auto offset : { 0, 1, blockSize / 2, blockSize - 1 })
            {
                SCOPED_TRACE (juce::String (stop.name) + ", block " + juce::String (blockSize) + ", stop at " + juce::String (offset) + " in its block");
                const auto stopAt = 4 * 4096 + offset;
                const auto hitAt = stopAt - msOf (100.0); // in the decay
                const std::vector<Event> hit { noteOn (hitAt, 43, 0.8f) };
                auto events = hit;
                events.push_back (stop.byKick ? noteOn (stopAt, 36) : noteOff (stopAt, 43));

                QuietConsole quiet;
                auto stopped = dryWood();
                auto kept = dryWood();
                const auto length = stopAt + msOf (200.0);
                const auto withStop = render (*stopped, dawRate, blockSize, length, events)[0];
                const auto without = render (*kept, dawRate, blockSize, length, hit)[0];

                const auto before = rmsAround (without, stopAt - msOf (2.0));
                ASSERT_GT (before, 0.01);
                EXPECT_GE (rmsAround (withStop, stopAt + msOf (1.0)) / rmsAround (without, stopAt + msOf (1.0)), 0.9) << "cut at the stop";
                const auto halfway = rmsAround (withStop, stopAt + msOf (50.0)) / rmsAround (without, stopAt + msOf (50.0));
                EXPECT_GT (halfway, 0.35) << "gone too soon";
                EXPECT_LT (halfway, 0.75) << "not released";
                EXPECT_GT (rmsAround (withStop, stopAt + msOf (85.0)), 0.01 * before) << "gone too soon";
                EXPECT_LT (Measure::peak (withStop, (size_t) (stopAt + msOf (105.0))), 1.0e-3 * before) << "still sounding after the release";
            }
}

namespace
{
    struct DawNote
    {
        int start;
        int length; // samples to the note-off
        int note;
        float velocity;
    };

    constexpr int drumNotes[] = { 36, 38, 42, 43 };
    constexpr const char* levelIds[] = { "KICK_LEVEL", "SNARE_LEVEL", "HIHAT_LEVEL", "WOOD_LEVEL" };

    // MIDI as a DAW writes it, each note with its note-off: every drum with
    // notes of 2 ms to 1 s; every drum under every other, entering 5, 40 or
    // 150 ms into it; then notes and note-offs on, just before and just after
    // block boundaries of every size up to 4096.
    std::vector<DawNote> dawNotes()
    {
        std::vector<DawNote> notes;
        auto t = msOf (50.0);
        for (const auto note : drumNotes)
            for (const auto length : { 2.0, 5.0, 20.0, 100.0, 250.0, 1000.0 })
            {
                notes.push_back ({ t, msOf (length), note, 0.9f });
                t += msOf (std::min (length, 150.0) + 250.0);
            }

        constexpr double entries[] = { 5.0, 40.0, 150.0 };
        size_t pair = 0;
        for (const auto first : drumNotes)
            for (const auto second : drumNotes)
                if (first != second)
                {
                    const auto entry = msOf (entries[pair++ % std::size (entries)]);
                    notes.push_back ({ t, msOf (200.0), first, 0.8f });
                    notes.push_back ({ t + entry, msOf (60.0), second, 0.6f });
                    t += msOf (400.0);
                }

        // Each drum stopped or joined 150 ms into a long note: the wood block
        // still sounds there in every kit but the shortest.
        for (const auto first : drumNotes)
            for (const auto second : drumNotes)
                if (first != second && (first == 43 || second == 43))
                {
                    notes.push_back ({ t, msOf (600.0), first, 1.0f });
                    notes.push_back ({ t + msOf (150.0), msOf (30.0), second, 0.7f });
                    t += msOf (450.0);
                }

        t = (t / 4096 + 1) * 4096;
        for (const auto note : drumNotes)
        {
            notes.push_back ({ t, 512, note, 1.0f });
            notes.push_back ({ t + 4096 - 1, 4096 + 1, note, 0.5f });
            notes.push_back ({ t + 3 * 4096 + 1, 64 - 1, note == 43 ? 36 : 43, 0.7f });
            t += 5 * 4096;
        }
        return notes;
    }

    std::vector<Event> eventsOf (const std::vector<DawNote>& notes)
    {
        std::vector<Event> events;
        for (const auto& n : notes)
        {
            events.push_back (noteOn (n.start, n.note, n.velocity));
            events.push_back (noteOff (n.start + n.length, n.note));
        }
        std::stable_sort (events.begin(), events.end(), [] (const Event& a, const Event& b)
                          {
                              return a.sample < b.sample;
                          });
        return events;
    }

    // Where a drum's own attacks may jump: each of its note-ons, and the
    // echoes of it that its hi-hat echo and the global echo repeat.
    std::vector<std::pair<int, int>> attacks (const std::vector<DawNote>& notes, int note, const Kit& kit, size_t window)
    {
        auto value = [&] (const char* id)
        {
            return kit.values.count (id) > 0 ? kit.values.at (id) : 0.0f;
        };
        std::vector<double> ownEchoes { 0.0 };
        if (note == 42 && value ("HIHAT_DELAY_LEVEL") > 0.0f)
            for (int stage = 1; stage <= juce::jmax (1, (int) value ("HIHAT_DELAY_FEEDBACK")); ++stage)
                ownEchoes.push_back ((double) stage * (double) value ("HIHAT_DELAY") * dawRate);
        std::vector<double> echoes;
        for (int stage = 0; stage <= (value ("GLOBAL_DELAY_LEVEL") > 0.0f ? juce::jmax (1, (int) value ("GLOBAL_DELAY_FEEDBACK")) : 0); ++stage)
            for (const auto own : ownEchoes)
                echoes.push_back (own + (double) stage * (double) value ("GLOBAL_DELAY") * dawRate);

        const auto reach = (int) window + 4;

        std::vector<std::pair<int, int>> spans;
        for (const auto& n : notes)
            if (n.note == note)
                for (const auto echo : echoes)
                {
                    const auto at = n.start + (int) echo;
                    spans.emplace_back (at - 2, at + reach);
                }
        return spans;
    }
} // namespace

// Every factory kit plays the DAW's MIDI, one drum heard at a time (the
// others' levels at 0, their notes still sent, so each still stops the wood
// block), at a block size that changes from kit to kit. No sample jumps
// where none of the heard drum's own attacks, or their echoes, begin. The
// drums' rooms are dry here: a room only smears what reaches it, cut or not,
// while its reflections of a sharp attack come back as jumps of their own.
TEST (DawMidi, NoKitClicksWhereNoDrumStarts)
{
    const auto notes = dawNotes();
    const auto events = eventsOf (notes);
    const auto length = notes.back().start + notes.back().length + msOf (1500.0);
    const int blockSizes[] = { 4096, 1, 17, 64, 512, 333 };
    constexpr size_t window = 1024 + 128; // the predictor's past and hop: an attack is new to it for that long

    QuietConsole quiet;
    std::vector<Kit> kits;
    {
        auto lister = makeProcessor();
        kits = Kits::factoryKits (lister->getApvts());
    }

    for (size_t k = 0; k < kits.size(); ++k)
        for (size_t drum = 0; drum < 4; ++drum)
        {
            const auto& kit = kits[k];
            const auto blockSize = blockSizes[(k + drum) % std::size (blockSizes)];
            SCOPED_TRACE (kit.name + ", " + levelIds[drum] + " heard, block " + juce::String (blockSize));

            auto processor = makeProcessor ((juce::int64) k + 1, 1);
            Kits::apply (kit, processor->getApvts());
            for (size_t other = 0; other < 4; ++other)
                if (other != drum)
                    setParameter (*processor, levelIds[other], 0.0f);
            setParameter (*processor, "SNARE_REVERB", 0.0f);
            setParameter (*processor, "WOOD_REVERB", 0.0f);

            const auto out = render (*processor, dawRate, blockSize, length, events)[0];
            ASSERT_TRUE (Measure::allFinite (out));

            // The snare's gate opens in 0.05 ms and closes in 0.1 ms, so it
            // snaps as the snare's tail crosses its threshold: that is its
            // design, heard only that far down (the gate's threshold, through
            // the snare's level and its limiter's make-up, 12 dB of margin).
            const auto gateLevel = drumNotes[drum] != 38 ? 0.0
                                                         : juce::Decibels::decibelsToGain (kit.values.at ("SNARE_GATE_THRESHOLD") + 12.0f) * kit.values.at ("SNARE_LEVEL") * juce::Decibels::decibelsToGain (2.0f);

            const auto explained = attacks (notes, drumNotes[drum], kit, window);
            // The snare's tone carries phase noise (up to a quarter of a
            // radian a sample) that no predictor follows: it is judged by a
            // wider margin.
            for (const auto at : Measure::clicks (out, drumNotes[drum] == 38 ? 25.0 : 12.0))
            {
                const auto isAttack = std::any_of (explained.begin(), explained.end(), [&] (const auto& span)
                                                   {
                                                       return (int) at >= span.first && (int) at <= span.second;
                                                   }) ||
                                      Measure::peak (out, at - 64, at + 1) < gateLevel;
                EXPECT_TRUE (isAttack) << kit.name << ", " << levelIds[drum] << ": a click at sample " << at << " (" << juce::String ((double) at / dawRate, 4) << " s): " << out[at - 2] << ", " << out[at - 1] << ", " << out[at];
                if (! isAttack)
                    break; // one is enough to show
            }
        }
}
