// Guards sleep: voices and the global chain stop costing anything once they
// are inaudible, and nobody can hear it. Renders with sleep match renders of
// a processor that never sleeps, for the longest tails, a dense pattern and
// hits just after something fell asleep; asleep, a block runs no stage; the
// first hit after a prepare sounds like any later one; a voice stopped with
// no tail-off hands its note back and still releases.
#include <gtest/gtest.h>

#include "Measure.h"
#include "RenderHelpers.h"

using namespace RenderHelpers;

namespace
{
    constexpr double sleepRate = 48000.0;
    constexpr int sleepBlock = 512;

    using Settings = std::vector<std::pair<const char*, float>>;

    std::unique_ptr<TamborixAudioProcessor> makeSleeper (const Settings& settings, bool sleeps)
    {
        auto processor = makeProcessor (21);
        processor->setSleepEnabled (sleeps);
        for (const auto& [id, value] : settings)
            setParameter (*processor, id, value);
        return processor;
    }

    bool anythingAwake (const TamborixAudioProcessor::Activity& activity)
    {
        for (auto awake : activity.voicesAwake)
            if (awake)
                return true;
        return activity.globalEffectsAwake;
    }

    // The first block start at which the chosen part (a voice 0..3, or the
    // global chain for 4) is asleep after having been awake; -1 if never.
    int renderUntilAsleep (TamborixAudioProcessor& processor, const std::vector<Event>& events, int part, int maxSamples)
    {
        auto awake = [&]
        {
            const auto activity = processor.getActivity();
            return part < 4 ? activity.voicesAwake[(size_t) part] : activity.globalEffectsAwake;
        };

        auto wasAwake = false;
        auto fellAsleepAt = -1;
        render (processor, sleepRate, sleepBlock, maxSamples, events, [&] (int blockStart)
                {
                    if (fellAsleepAt >= 0)
                        return;
                    if (wasAwake && ! awake())
                        fellAsleepAt = blockStart;
                    wasAwake = wasAwake || awake();
                });
        return fellAsleepAt;
    }

    double largestDifference (const Rendered& a, const Rendered& b)
    {
        double largest = 0.0;
        for (size_t c = 0; c < a.channels.size(); ++c)
            for (size_t i = 0; i < a[c].size(); ++i)
                largest = std::max (largest, (double) std::abs (a[c][i] - b[c][i]));
        return largest;
    }

    // Every tail at its longest: both reverbs at size 1 and every echo stage
    // on. (JUCE's reverb at a room size of about 0.7 or more never falls
    // below -120 dBFS: its guard against denormals holds its combs in a hum.
    // Such a voice stays awake.)
    const Settings longestTails {
        { "SNARE_REVERB", 0.8f },
        { "SNARE_REVERB_SIZE", 1.0f },
        { "WOOD_REVERB", 0.8f },
        { "WOOD_REVERB_SIZE", 1.0f },
        { "HIHAT_DELAY", 0.3f },
        { "HIHAT_DELAY_LEVEL", 0.7f },
        { "HIHAT_DELAY_FEEDBACK", 10.0f },
        { "GLOBAL_DELAY", 0.4f },
        { "GLOBAL_DELAY_LEVEL", 0.6f },
        { "GLOBAL_DELAY_FEEDBACK", 10.0f },
        { "GLOBAL_RES", 0.7f },
        { "GLOBAL_SATURATION_LEVEL", 0.5f },
    };

    // Long tails that do die away: the hi-hat's echo at full feedback, and
    // the rooms at their defaults (whose hum stays below -120 dBFS). The
    // global chain is left at its defaults too: a voice's sleep drops its
    // reverb's last hum, which the global echo would raise by up to 27 dB.
    const Settings dyingTails {
        { "HIHAT_DELAY", 0.3f },
        { "HIHAT_DELAY_LEVEL", 0.7f },
        { "HIHAT_DELAY_FEEDBACK", 10.0f },
    };

    const int drumNotes[] = { 36, 38, 42, 43 };
} // namespace

TEST (Sleep, RendersMatchAProcessorThatNeverSleeps)
{
    struct Case
    {
        std::string name;
        Settings settings;
        std::vector<Event> events;
        int length;
        bool endsAsleep;
    };
    std::vector<Case> cases;

    // Each drum alone with its tails at their longest; then with tails that
    // die away, hit again just after its voice fell asleep, and once more just
    // after the global chain did.
    for (size_t d = 0; d < 4; ++d)
    {
        const auto note = drumNotes[d];
        const auto name = "drum " + std::to_string (note);
        cases.push_back ({ name + " alone, longest tails", longestTails, { noteOn (100, note) }, 12 * 48000, false });

        auto probe = makeSleeper (dyingTails, true);
        const auto voiceAsleep = renderUntilAsleep (*probe, { noteOn (100, note) }, (int) d, 20 * 48000);
        ASSERT_GT (voiceAsleep, 0) << name << " never fell asleep";
        probe = makeSleeper (dyingTails, true);
        const auto chainAsleep = renderUntilAsleep (*probe, { noteOn (100, note) }, 4, 20 * 48000);
        ASSERT_GT (chainAsleep, voiceAsleep) << "the chain after " << name << " never fell asleep";

        cases.push_back ({ name + " again just after it, then the chain, fell asleep", dyingTails, { noteOn (100, note), noteOn (voiceAsleep + 3, note, 0.7f), noteOn (chainAsleep + 1, note) }, chainAsleep + 3 * 48000, false });
    }

    // A dense pattern: every drum on every 16th note at 120 bpm for 2 s.
    std::vector<Event> dense;
    for (int step = 0; step < 16; ++step)
        for (auto note : drumNotes)
            dense.push_back (noteOn (step * 6000 + note, note, 0.5f + 0.03f * (float) step));
    cases.push_back ({ "dense pattern, longest tails", longestTails, dense, 8 * 48000, false });
    cases.push_back ({ "dense pattern, tails that die", dyingTails, dense, 16 * 48000, true });

    // The kick and the hi-hat die to nothing: hit again just after the global
    // chain, with its echo at full feedback, fell asleep.
    for (size_t d : { 0u, 2u })
    {
        const auto note = drumNotes[d];
        auto probe = makeSleeper (longestTails, true);
        const auto chainAsleep = renderUntilAsleep (*probe, { noteOn (100, note) }, 4, 20 * 48000);
        ASSERT_GT (chainAsleep, 0);
        cases.push_back ({ "drum " + std::to_string (note) + " again just after the echoing chain fell asleep", longestTails, { noteOn (100, note), noteOn (chainAsleep + 1, note) }, chainAsleep + 3 * 48000, false });
    }

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto sleeping = makeSleeper (c.settings, true);
        auto awake = makeSleeper (c.settings, false);
        const auto withSleep = render (*sleeping, sleepRate, sleepBlock, c.length, c.events);
        const auto withoutSleep = render (*awake, sleepRate, sleepBlock, c.length, c.events);

        EXPECT_LE (largestDifference (withSleep, withoutSleep), 1.0e-6);
        EXPECT_GT (Measure::peak (withSleep[0]), 0.01);
        if (c.endsAsleep)
        {
            EXPECT_FALSE (anythingAwake (sleeping->getActivity())) << "still awake at the end";
        }
    }
}

TEST (Sleep, FallsAsleepAndWakesOnTheSameSamplesWhateverTheBlocks)
{
    // Each voice and the chain sleep and wake again within four seconds.
    const std::vector<Event> events { noteOn (100, 36), noteOn (230, 38), noteOn (4000, 43), noteOn (48000, 36),
                                      noteOn (70000, 42), noteOn (150000, 36), noteOn (150003, 38), noteOn (150007, 43) };

    auto probe = makeProcessor (8);
    const auto kickAsleep = renderUntilAsleep (*probe, events, 0, 48000);
    ASSERT_GT (kickAsleep, 0);
    ASSERT_LT (kickAsleep, 48000) << "the kick sleeps before its second hit";

    auto reference = makeProcessor (8);
    const auto oneBlock = render (*reference, sleepRate, 4 * 48000, 4 * 48000, events);
    for (int blockSize : { 1, 17, 64, 512, 4096 })
    {
        SCOPED_TRACE (blockSize);
        auto processor = makeProcessor (8);
        EXPECT_EQ (render (*processor, sleepRate, blockSize, 4 * 48000, events).channels, oneBlock.channels);
    }
}

TEST (Sleep, AsleepEverythingIsInactiveAndABlockRunsNoStage)
{
    // Never played: nothing runs at all.
    auto fresh = makeProcessor (3);
    render (*fresh, sleepRate, 512, 48000, {});
    EXPECT_EQ (fresh->getActivity().chainRuns, 0u);
    EXPECT_FALSE (anythingAwake (fresh->getActivity()));

    // One hit of each drum with the default settings; after their tails,
    // every voice has handed its note back and nothing runs any more.
    auto processor = makeProcessor (3);
    std::vector<Event> hits;
    for (auto note : drumNotes)
        hits.push_back (noteOn (1000 + note, note));
    render (*processor, sleepRate, 512, 5 * 48000, hits);

    const auto asleep = processor->getActivity();
    EXPECT_FALSE (anythingAwake (asleep));
    for (size_t d = 0; d < 4; ++d)
        EXPECT_FALSE (asleep.voicesActive[d]) << "voice " << d;

    // A few hundred more blocks, at another block size, cost no stage run.
    juce::AudioBuffer<float> buffer (2, 333);
    juce::MidiBuffer midi;
    for (int block = 0; block < 300; ++block)
        processor->processBlock (buffer, midi);
    EXPECT_EQ (processor->getActivity().chainRuns, asleep.chainRuns);
    EXPECT_EQ (buffer.getMagnitude (0, 333), 0.0f);

    // A note for another drum wakes nothing.
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 10);
    processor->processBlock (buffer, midi);
    EXPECT_EQ (processor->getActivity().chainRuns, asleep.chainRuns);
    EXPECT_FALSE (processor->getActivity().voicesActive[0]);
}

TEST (Sleep, FirstHitAfterAPrepareSoundsLikeOneASecondLater)
{
    for (auto note : drumNotes)
    {
        SCOPED_TRACE (note);
        const Settings settings { { "GLOBAL_CUTOFF", 2000.0f }, { "GLOBAL_RES", 0.5f }, { "WOOD_CUTOFF", 3000.0f } };
        auto first = makeSleeper (settings, true);
        auto later = makeSleeper (settings, true);
        const auto atStart = render (*first, sleepRate, 512, 24000, { noteOn (0, note) });
        const auto secondLater = render (*later, sleepRate, 512, 48000 + 24000, { noteOn (48000, note) });

        double largest = 0.0;
        for (size_t c = 0; c < 2; ++c)
            for (size_t i = 0; i < 24000; ++i)
                largest = std::max (largest, (double) std::abs (atStart[c][i] - secondLater[c][i + 48000]));
        EXPECT_LE (largest, 1.0e-6);
        EXPECT_GT (Measure::peak (atStart[0]), 0.01);
    }
}

TEST (Sleep, AVoiceStoppedWithoutTailOffHandsBackItsNoteAndStillReleases)
{
    // Stopped without tail-off, a voice must end its note for the
    // synthesiser at once (JUCE asserts otherwise); the wood block's release
    // still sounds, as when it is stopped with a tail.
    auto renderStop = [] (bool allowTailOff)
    {
        TamborixAudioProcessor processor; // holds the parameter tree
        WoodParameters parameters (processor.getApvts());
        juce::Synthesiser synth;
        synth.addSound (new SynthSound());
        auto* voice = new Wood (parameters, 0);
        synth.addVoice (voice);
        synth.setCurrentPlaybackSampleRate (sleepRate);
        voice->prepareToPlay (sleepRate, 512, 2);

        juce::AudioBuffer<float> buffer (2, 512);
        std::vector<float> out;
        for (int block = 0; block < 20; ++block)
        {
            if (block == 0)
                synth.noteOn (1, 43, 1.0f);
            if (block == 4)
            {
                synth.noteOff (1, 43, 1.0f, allowTailOff);
                EXPECT_EQ (voice->isVoiceActive(), allowTailOff);
            }
            buffer.clear();
            synth.renderNextBlock (buffer, juce::MidiBuffer(), 0, 512);
            out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 512);
        }
        return out;
    };

    const auto withTail = renderStop (true);
    const auto withoutTail = renderStop (false);
    EXPECT_EQ (withoutTail, withTail);
    EXPECT_GT (Measure::rms (withoutTail, 4 * 512, 6 * 512), 1.0e-3); // the release sounds
}
