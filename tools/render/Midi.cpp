/*
 * Turns MIDI files and built-in step grids into one list of events, each placed on a sample and
 * ordered by it. readFile loads a file from disk and passes it to eventsOf, which converts, merges
 * and sorts; the two demo grooves hand their grids to grooveOf, which ends with the same sort.
 * Nothing is kept between calls, and the positions hold only for the sample rate passed in.
 */
#include "Midi.h"

namespace Midi
{
    std::variant<std::vector<TimedEvent>, juce::String> readFile (const juce::File& file, double sampleRate)
    {
        // A folder fails this test too and is reported as not found.
        if (! file.existsAsFile())
            return "MIDI file not found: " + file.getFullPathName();

        juce::FileInputStream in (file);
        juce::MidiFile midiFile;
        int format = 0;

        // With true, JUCE also pairs note-ons with their note-offs, adding a note-off where a key
        // is struck again before its release.
        if (! in.openedOk() || ! midiFile.readFrom (in, true, &format))
            return "not a Standard MIDI File: " + file.getFullPathName();

        return eventsOf (std::move (midiFile), sampleRate);
    }

    // Takes its own copy because the conversion rewrites the timestamps in place; readFile has no
    // more use for its file and moves it in.
    std::vector<TimedEvent> eventsOf (juce::MidiFile midiFile, double sampleRate)
    {
        midiFile.convertTimestampTicksToSeconds(); // follows the tempo map

        std::vector<TimedEvent> events;
        // Meta events can go because the conversion above has already used the tempo changes. With
        // times in seconds, 0.5 s at 48000 Hz lands on sample 24000.
        for (int track = 0; track < midiFile.getNumTracks(); ++track)
            for (const auto* holder : *midiFile.getTrack (track))
                if (! holder->message.isMetaEvent())
                    events.push_back ({ static_cast<juce::int64> (std::llround (holder->message.getTimeStamp() * sampleRate)), holder->message });

        // The loop appended whole tracks one after another, so the list is not yet in time order.
        // The sort must be stable: events on one sample keep their order, such as a note-off
        // written before the next note-on.
        std::stable_sort (events.begin(), events.end(), [] (const auto& a, const auto& b)
                          {
                              return a.sample < b.sample;
                          });
        return events;
    }

    // Counts the meta events that eventsOf drops, so the end may lie after the last note. Both
    // round alike, so no event falls beyond it.
    juce::int64 endOf (juce::MidiFile midiFile, double sampleRate)
    {
        midiFile.convertTimestampTicksToSeconds();
        return static_cast<juce::int64> (std::llround (midiFile.getLastTimestamp() * sampleRate));
    }

    namespace
    {
        // One bar per row, 16 steps; a digit is the velocity in tenths, '.'
        // is a rest. Four bars at 100 bpm.
        struct Lane
        {
            int note;
            // Each string needs 16 characters: grooveOf reads them by index and does not look at
            // the length.
            const char* bars[4];
        };

        template <size_t N>
        std::vector<TimedEvent> grooveOf (const Lane (&lanes)[N], double sampleRate)
        {
            constexpr double bpm = 100.0;
            // 60 / 100 / 4 = 0.15 s, which is 7200 samples at 48000 Hz.
            const auto sixteenth = 60.0 / bpm / 4.0;

            std::vector<TimedEvent> events;
            for (const auto& lane : lanes)
                for (int bar = 0; bar < 4; ++bar)
                    for (int step = 0; step < 16; ++step)
                    {
                        const auto c = lane.bars[bar][step];
                        // A '0' counts as a rest as well.
                        if (c < '1' || c > '9')
                            continue;

                        // Worked out from the step's number rather than summed up, so rounding
                        // does not build up: bar 1, step 4 is step 20, at 3 s.
                        const auto seconds = (bar * 16 + step) * sixteenth;
                        // '9' gives full velocity, 1.0, and '5' about 0.56.
                        const auto velocity = static_cast<float> (c - '0') / 9.0f;
                        events.push_back ({ static_cast<juce::int64> (std::llround (seconds * sampleRate)),
                                            juce::MidiMessage::noteOn (10, lane.note, velocity) });
                    }

            // The loops above go lane by lane; hits on the same step stay in the order of the
            // lanes.
            std::stable_sort (events.begin(), events.end(), [] (const auto& a, const auto& b)
                              {
                                  return a.sample < b.sample;
                              });
            return events;
        }
    } // namespace

    std::vector<TimedEvent> demoGroove (double sampleRate)
    {
        const Lane lanes[] = {
            { 36, { "9...7.....9.5...", "9...7.....9...6.", "9...7.....9.5...", "9.....8...9.9..." } },
            { 38, { "....9.......9..3", "....9.......9...", "....9.......9..3", "....9...5...9.79" } },
            { 42, { "7.4.7.4.7.4.7.4.", "7.4.7.4.7.4.7.47", "7.4.7.4.7.4.7.4.", "7.4.7.4.7.4.7..." } },
            { 43, { "..........5.....", "...6......5.....", "..........5.....", "..6..6..6..6...." } },
        };
        return grooveOf (lanes, sampleRate);
    }

    // Keys 42 and 46 never share a step: in the second bar 46 falls on step 6 and 42 follows on
    // step 8, 0.3 s later.
    std::vector<TimedEvent> fullKitGroove (double sampleRate)
    {
        // A crash to start, claps doubling the snare, open hats on the
        // off-beats that the next closed hat cuts, and a fill down the
        // toms, high to low, that lets each ring under the next.
        const Lane lanes[] = {
            { 36, { "9...7.....9.5...", "9...7.....9...6.", "9...7.....9.5...", "9.....8........." } },
            { 38, { "....9.......9...", "....9.......9..3", "....9.......9...", "....9..........." } },
            { 39, { "................", "....7.......7...", "....7.......7...", "....7..........." } },
            { 42, { "7.4.7.4.7.4.7.4.", "7.5.7...7.5.7...", "7.5.7...7.5.7...", "7.4.7.4........." } },
            { 46, { "................", "......6.......6.", "......6.......6.", "................" } },
            { 43, { "..........5.....", "...6............", "..........5.....", "................" } },
            { 50, { "................", "................", "................", "........97......" } },
            { 47, { "................", "................", "................", "..........86...." } },
            { 45, { "................", "................", "................", "............8.7." } },
            { 49, { "9...............", "................", "6...............", "................" } },
        };
        return grooveOf (lanes, sampleRate);
    }
} // namespace Midi
