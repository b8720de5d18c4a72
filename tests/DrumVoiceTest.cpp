// Guards the drums as a host hears them: each key (or trigger) of the eight
// plays its own drum and nothing else, the kick's pitch and length, velocity,
// the snare's reverb and the hi-hat's echo ringing on, the wood block's reverb
// cut by a new hit, what a note for another drum does to a sounding one, the
// mono layout, and no allocation while all four play.
#include <gtest/gtest.h>

#include "AllocationCounter.h"
#include "Measure.h"
#include "RenderHelpers.h"

using namespace RenderHelpers;

namespace
{
    constexpr double rate = 48000.0;
    constexpr int settle = 4800; // events start after 0.1 s, once the chains' parameter glides have settled

    struct Drum
    {
        const char* name;
        int note;
        const char* levelId;
        size_t slot; // its key slot, which its trigger plays
    };

    // Every key slot: the toms' three share their level.
    const Drum drums[] = {
        { "kick", 36, "KICK_LEVEL", 0 },
        { "snare", 38, "SNARE_LEVEL", 1 },
        { "hi-hat", 42, "HIHAT_LEVEL", 2 },
        { "wood block", 43, "WOOD_LEVEL", 3 },
        { "clap", 39, "CLAP_LEVEL", 4 },
        { "open hat", 46, "OPENHAT_LEVEL", 5 },
        { "low tom", 45, "TOM_LEVEL", 6 },
        { "mid tom", 47, "TOM_LEVEL", 7 },
        { "high tom", 50, "TOM_LEVEL", 8 },
        { "cymbal", 49, "CYMBAL_LEVEL", 9 },
    };

    Rendered renderNotes (const std::vector<Event>& events, int numSamples = settle + 24000,
                          const std::function<void (TamborixAudioProcessor&)>& setUp = {}, int blockSize = 512)
    {
        auto processor = makeProcessor();
        if (setUp)
            setUp (*processor);
        return render (*processor, rate, blockSize, numSamples, events);
    }

    // Every drum's level at 0 except the one named.
    std::function<void (TamborixAudioProcessor&)> onlyDrum (const Drum& kept)
    {
        return [&kept] (TamborixAudioProcessor& p)
        {
            for (const auto& d : drums)
                if (juce::String (d.levelId) != kept.levelId)
                    setParameter (p, d.levelId, 0.0f);
        };
    }
} // namespace

TEST (DrumVoices, EachNotePlaysItsOwnDrumOnlyOnAnyChannel)
{
    for (const auto& drum : drums)
    {
        for (int channel : { 1, 10, 16 })
        {
            SCOPED_TRACE (testing::Message() << drum.name << ", channel " << channel);
            const auto events = std::vector<Event> { noteOn (settle, drum.note, 1.0f, channel) };
            const auto out = renderNotes (events);

            EXPECT_TRUE (Measure::allFinite (out[0]) && Measure::allFinite (out[1]));
            EXPECT_EQ (Measure::peak (out[0], 0, settle), 0.0); // nothing before the note
            EXPECT_GT (Measure::rms (out[0], settle, settle + 4800), 1.0e-3);

            // With every other drum silenced the render is the same: no other
            // drum took part.
            EXPECT_EQ (renderNotes (events, settle + 24000, onlyDrum (drum)).channels, out.channels);
        }
    }
}

TEST (DrumVoices, OtherNotesPlayNothing)
{
    std::vector<Event> events;
    int at = settle;
    for (int note : { 0, 35, 37, 40, 41, 44, 48, 51, 60, 127 })
        for (int channel : { 1, 16 })
            events.push_back (noteOn (at += 100, note, 1.0f, channel));

    const auto out = renderNotes (events);
    EXPECT_EQ (Measure::peak (out[0]), 0.0);
    EXPECT_EQ (Measure::peak (out[1]), 0.0);
}

TEST (DrumVoices, TriggersPlayTheSameDrumsAsTheirNotes)
{
    for (const auto& drum : drums)
    {
        SCOPED_TRACE (drum.name);
        const auto fromMidi = renderNotes ({ noteOn (settle, drum.note, 1.0f, 1) });

        auto processor = makeProcessor();
        const auto fromTrigger = render (*processor, rate, 512, settle + 24000, {}, [&] (int blockStart)
                                         {
                                             if (blockStart == settle - settle % 512)
                                                 processor->trigger (drum.slot, 1.0f);
                                         });

        // The trigger starts the drum at the start of the next rendered block.
        const auto offset = (size_t) (settle % 512);
        ASSERT_GT (Measure::rms (fromTrigger[0], 0, fromTrigger[0].size()), 1.0e-3);
        const auto first = Measure::firstAbove (fromTrigger[0], 0.0f);
        EXPECT_EQ (first + offset, Measure::firstAbove (fromMidi[0], 0.0f));
    }
}

TEST (DrumVoices, KickAndSnareInOneBlockBothSound)
{
    const std::vector<Event> both { noteOn (settle + 10, 36), noteOn (settle + 300, 38) };
    const auto out = renderNotes (both);

    auto without = [&] (const char* levelId)
    {
        return renderNotes (both, settle + 24000, [levelId] (TamborixAudioProcessor& p)
                            {
                                setParameter (p, levelId, 0.0f);
                            });
    };

    const auto noKick = without ("KICK_LEVEL"), noSnare = without ("SNARE_LEVEL");
    EXPECT_GT (Measure::rms (noKick[0], settle, settle + 4800), 1.0e-3);  // the snare sounds
    EXPECT_GT (Measure::rms (noSnare[0], settle, settle + 4800), 1.0e-3); // the kick sounds
    EXPECT_NE (out[0], noKick[0]);
    EXPECT_NE (out[0], noSnare[0]);
}

TEST (DrumVoices, KickStartsAtItsNotePitchAndFalls)
{
    // KICK_NOTE 33 is 55 Hz. Without noise and FM the tone is a sine whose
    // pitch follows its (linear) envelope down.
    const auto out = renderNotes ({ noteOn (settle, 36) }, settle + 24000, [] (TamborixAudioProcessor& p)
                                  {
                                      setParameter (p, "KICK_NOTE", 33.0f);
                                      setParameter (p, "KICK_NOISE", 0.0f);
                                      setParameter (p, "KICK_FM", 0.0f);
                                      setParameter (p, "KICK_IMPACT", 0.0001f);
                                      setParameter (p, "KICK_DECAY", 0.5f);
                                  });

    // Over each measured cycle the pitch is 55 Hz times the envelope at the
    // cycle's middle: 1 - t / 0.5 s. (The first crossing, at the very start,
    // is skipped: the filters delay the rest of the wave but not it.)
    for (size_t from : { (size_t) settle + 200, (size_t) settle + 6000, (size_t) settle + 12000 })
    {
        const auto crossings = Measure::zeroCrossings (out[0], from, out[0].size());
        ASSERT_GE (crossings.size(), 3u);
        const auto middle = (double) (crossings[0] + crossings[2]) / 2.0 - settle;
        const auto expected = 55.0 * (1.0 - middle / 24000.0);
        EXPECT_NEAR (Measure::frequencyOverCycles (out[0], from, 1, rate), expected, expected * 0.04) << "at sample " << from;
    }
}

TEST (DrumVoices, KickLastsItsDecayInSamples)
{
    for (float decay : { 0.25f, 0.5f })
    {
        SCOPED_TRACE (decay);
        const auto length = (size_t) (decay * rate);
        const auto out = renderNotes ({ noteOn (settle, 36) }, settle + 30000, [decay] (TamborixAudioProcessor& p)
                                      {
                                          setParameter (p, "KICK_DECAY", decay);
                                          setParameter (p, "KICK_SHAPE", 1.0f);
                                      });

        EXPECT_GT (Measure::peak (out[0], settle + length - 1200, settle + length - 600), 1.0e-3);
        EXPECT_LT (Measure::peak (out[0], settle + length + 300, out[0].size()), 1.0e-4);
    }
}

TEST (DrumVoices, VelocityScalesTheDrumsButNotTheWoodBlock)
{
    // Quiet enough that the hi-hat's filter, gain and limiter stay linear:
    // velocity 0.5 gives 0.5^1.25, about 0.42.
    auto level = [] (int note, float velocity)
    {
        const auto out = renderNotes ({ noteOn (settle, note, velocity) }, settle + 9600,
                                      [] (TamborixAudioProcessor& p)
                                      {
                                          setParameter (p, "HIHAT_NOISE", 0.05f);
                                      });
        return Measure::rms (out[0], settle, settle + 4800);
    };

    EXPECT_NEAR (level (42, 0.5f) / level (42, 1.0f), 0.42, 0.02);

    for (int note : { 36, 38 })
    {
        const auto ratio = level (note, 0.5f) / level (note, 1.0f);
        EXPECT_GT (ratio, 0.2) << note;
        EXPECT_LT (ratio, 0.95) << note;
    }

    const auto soft = renderNotes ({ noteOn (settle, 43, 0.1f) }), hard = renderNotes ({ noteOn (settle, 43, 1.0f) });
    EXPECT_EQ (soft.channels, hard.channels);
}

TEST (DrumVoices, SnareReverbAndHiHatEchoRingOnAfterTheHitAndUnderTheNext)
{
    struct Case
    {
        const char* name;
        int note;
        std::function<void (TamborixAudioProcessor&)> withTail, withoutTail;
    };

    const Case cases[] = {
        { "snare reverb", 38,
          [] (TamborixAudioProcessor& p)
          {
              setParameter (p, "SNARE_DECAY", 0.05f);
              setParameter (p, "SNARE_REVERB", 0.6f);
              setParameter (p, "SNARE_REVERB_SIZE", 0.9f);
              setParameter (p, "SNARE_GATE_THRESHOLD", -50.0f);
          },
          [] (TamborixAudioProcessor& p)
          {
              setParameter (p, "SNARE_DECAY", 0.05f);
              setParameter (p, "SNARE_REVERB", 0.0f);
              setParameter (p, "SNARE_GATE_THRESHOLD", -50.0f);
          } },
        { "hi-hat echo", 42,
          [] (TamborixAudioProcessor& p)
          {
              setParameter (p, "HIHAT_DECAY", 0.05f);
              setParameter (p, "HIHAT_DELAY", 0.15f);
              setParameter (p, "HIHAT_DELAY_LEVEL", 0.5f);
              setParameter (p, "HIHAT_DELAY_FEEDBACK", 3.0f);
          },
          [] (TamborixAudioProcessor& p)
          {
              setParameter (p, "HIHAT_DECAY", 0.05f);
          } },
    };

    const int second = settle + 19200; // the next hit, 0.4 s after the first
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto ringing = renderNotes ({ noteOn (settle, c.note) }, settle + 48000, c.withTail);
        const auto dry = renderNotes ({ noteOn (settle, c.note) }, settle + 48000, c.withoutTail);

        // 0.1 to 0.35 s after the hit, when the 0.05 s drum has ended
        const auto tail = Measure::rms (ringing[0], settle + 4800, settle + 16800);
        EXPECT_GT (tail, 1.0e-3);
        EXPECT_GT (tail, 10.0 * Measure::rms (dry[0], settle + 4800, settle + 16800));

        // Under the next hit the tail is still there: the render of two hits
        // differs from the second hit alone by about the tail.
        const auto twoHits = renderNotes ({ noteOn (settle, c.note), noteOn (second, c.note) }, second + 9600, c.withTail);
        const auto secondOnly = renderNotes ({ noteOn (second, c.note) }, second + 9600, c.withTail);
        Measure::Signal difference;
        for (size_t i = (size_t) second; i < (size_t) second + 9600; ++i)
            difference.push_back (twoHits[0][i] - secondOnly[0][i]);
        EXPECT_GT (Measure::rms (difference, 0, difference.size()), 1.0e-4);
    }
}

TEST (DrumVoices, NewWoodBlockHitCutsThePreviousReverbTail)
{
    const int second = settle + 24000;
    const auto out = renderNotes ({ noteOn (settle, 43), noteOn (second, 43) }, second + 4800, [] (TamborixAudioProcessor& p)
                                  {
                                      setParameter (p, "WOOD_DECAY", 0.05f);
                                      setParameter (p, "WOOD_REVERB", 1.0f);
                                      setParameter (p, "WOOD_REVERB_SIZE", 0.95f);
                                      // a new hit starts near silence
                                      setParameter (p, "WOOD_SHAPE", 5.0f);
                                  });

    const auto tailBefore = Measure::rms (out[0], (size_t) second - 480, (size_t) second);
    const auto justAfter = Measure::rms (out[0], (size_t) second + 5, (size_t) second + 100);
    EXPECT_GT (tailBefore, 1.0e-3);
    EXPECT_LT (justAfter, tailBefore * 0.01);
}

TEST (DrumVoices, AnotherNoteLeavesKickSnareAndHiHatRingingAndReleasesTheWoodBlock)
{
    for (const auto& drum : drums)
    {
        SCOPED_TRACE (drum.name);
        auto noReverb = [] (TamborixAudioProcessor& p)
        {
            setParameter (p, "WOOD_REVERB", 0.0f);
        };
        const auto alone = renderNotes ({ noteOn (settle, drum.note) }, settle + 24000, noReverb);
        const auto interrupted = renderNotes ({ noteOn (settle, drum.note), noteOn (settle + 1000, 60) }, settle + 24000, noReverb);

        if (drum.note != 43)
        {
            EXPECT_EQ (interrupted.channels, alone.channels);
            continue;
        }

        // The wood block's envelope is released 1000 samples into its attack
        // and fades over 0.1 s, while alone it would still be decaying.
        EXPECT_EQ (std::vector<float> (interrupted[0].begin(), interrupted[0].begin() + settle + 1000),
                   std::vector<float> (alone[0].begin(), alone[0].begin() + settle + 1000));
        EXPECT_LT (Measure::rms (interrupted[0], settle + 7000, settle + 9000), 1.0e-4);
        EXPECT_GT (Measure::rms (alone[0], settle + 7000, settle + 9000), 1.0e-3);
    }
}

TEST (DrumVoices, MonoLayoutRendersAllFourDrums)
{
    auto processor = makeProcessor (1, 1);
    ASSERT_EQ (processor->getTotalNumOutputChannels(), 1);

    for (const auto& drum : drums)
    {
        SCOPED_TRACE (drum.name);
        const auto out = render (*processor, rate, 256, settle + 9600, { noteOn (settle, drum.note) });
        ASSERT_EQ (out.channels.size(), 1u);
        EXPECT_TRUE (Measure::allFinite (out[0]));
        EXPECT_GT (Measure::rms (out[0], settle, settle + 4800), 1.0e-3);
    }
}

TEST (DrumVoices, NothingAllocatesOnTheAudioThreadWhileAllFourPlay)
{
    auto processor = makeProcessor();
    processor->setRateAndBufferSizeDetails (rate, 512);
    processor->prepareToPlay (rate, 512);
    // Every stage runs: all ten echo stages of both delays, the resonant
    // filter and the saturator.
    setParameter (*processor, "GLOBAL_DELAY", 0.3f);
    setParameter (*processor, "GLOBAL_DELAY_LEVEL", 0.4f);
    setParameter (*processor, "GLOBAL_DELAY_FEEDBACK", 10.0f);
    setParameter (*processor, "GLOBAL_RES", 0.6f);
    setParameter (*processor, "GLOBAL_SATURATION_LEVEL", 0.6f);
    setParameter (*processor, "HIHAT_DELAY", 0.1f);
    setParameter (*processor, "HIHAT_DELAY_LEVEL", 0.4f);
    setParameter (*processor, "HIHAT_DELAY_FEEDBACK", 10.0f);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);

    std::size_t allocated = 0;
    for (int block = 0; block < 200; ++block)
    {
        midi.clear();
        for (const auto& drum : drums)
            midi.addEvent (juce::MidiMessage::noteOn (1 + block % 16, drum.note, 0.9f), (block * 37 + drum.note) % 512);

        const auto blockSize = block % 3 == 0 ? 512 : 97 + block % 300; // odd sizes within the prepared one
        buffer.setSize (2, blockSize, false, false, true);

        ScopedAllocationCounter counter;
        processor->processBlock (buffer, midi);
        allocated += counter.count();
    }
    EXPECT_EQ (allocated, 0u);
}
