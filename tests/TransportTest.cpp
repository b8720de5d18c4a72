// Guards where the patterns' steps fall under the transports real hosts
// give: Ardour's VST3 play head (a PPQ rounded to 1/1920 of a quarter note
// beside an exact sample position), and the LV2 position messages of
// Ardour (every cycle: frame, bar and beat in the bar, never the running
// beat), jalv (only when JACK's transport starts, moves or changes tempo)
// and MusE (the running beat every cycle), read by the follower our LV2
// wrapper uses. Each must play the same steps on the same samples as the
// host's own grid, through a tempo change inside a bar, a start in the
// middle of a bar, and a loop whose passes the host starts a little late,
// none doubled or lost.
#include <gtest/gtest.h>

#include "Measure.h"
#include "RenderHelpers.h"
#include "Transport/GridAligner.h"
#include "Transport/PositionFollower.h"

namespace HostTimelines
{
    constexpr double rate = 44100.0;

    // A host's tempo map: tempo changes at beats (quarter notes), the first
    // at 0; the beat of any sample and the sample of any beat.
    struct TempoMap
    {
        std::vector<std::pair<double, double>> changes; // beat, BPM

        double quartersPerSample (double bpm) const { return bpm / 60.0 / rate; }
        double bpmAt (double sample) const
        {
            auto bpm = changes.front().second;
            for (const auto& [beat, tempo] : changes)
                if (sampleAt (beat) <= sample)
                    bpm = tempo;
            return bpm;
        }
        double beatAt (double sample) const
        {
            double beat = 0.0, at = 0.0, bpm = changes.front().second;
            for (size_t i = 1; i < changes.size(); ++i)
            {
                const auto next = at + (changes[i].first - beat) / quartersPerSample (bpm);
                if (next > sample)
                    break;
                beat = changes[i].first;
                at = next;
                bpm = changes[i].second;
            }
            return beat + (sample - at) * quartersPerSample (bpm);
        }
        double sampleAt (double target) const
        {
            double beat = 0.0, at = 0.0, bpm = changes.front().second;
            for (size_t i = 1; i < changes.size() && changes[i].first <= target; ++i)
            {
                at += (changes[i].first - beat) / quartersPerSample (bpm);
                beat = changes[i].first;
                bpm = changes[i].second;
            }
            return at + (target - beat) / quartersPerSample (bpm);
        }
    };

    // What the host plays: stretches of its timeline, in samples, one after
    // the other (a loop is several).
    struct Pass
    {
        double from, to;
    };

    enum class Host
    {
        ardourVst3,
        ardourLv2,
        jalvLv2,
        museLv2
    };
    static const char* nameOf (Host host)
    {
        switch (host)
        {
            case Host::ardourVst3:
                return "Ardour's VST3 play head";
            case Host::ardourLv2:
                return "Ardour's LV2 messages";
            case Host::jalvLv2:
                return "jalv's LV2 messages";
            case Host::museLv2:
                return "MusE's LV2 messages";
        }
        return "";
    }

    // The play head as each host fills it, for the block starting at a
    // sample of the host's timeline.
    struct HostPlayHead : juce::AudioPlayHead
    {
        HostPlayHead (Host h, const TempoMap& m)
            : host (h)
            , map (m)
        {
        }

        void startBlock (double sample, bool relocated)
        {
            const auto beat = map.beatAt (sample);
            const auto bpm = map.bpmAt (sample);
            if (host == Host::ardourVst3)
            {
                vst3 = PositionInfo();
                vst3.setIsPlaying (true);
                vst3.setTimeInSamples ((juce::int64) sample);
                vst3.setPpqPosition (std::round (beat * 1920.0) / 1920.0);
                vst3.setBpm (bpm);
                vst3.setTimeSignature (TimeSignature { 4, 4 });
                return;
            }

            PositionFollower::Message message;
            message.frame = (juce::int64) sample;
            message.speed = 1.0;
            message.bpm = (double) (float) bpm; // hosts send floats
            message.beatUnit = 4;
            message.beatsPerBar = 4.0;
            const auto bar = std::floor (beat / 4.0 + 1.0e-9);
            if (host == Host::museLv2)
            {
                message.beat = beat;
            }
            else
            {
                message.bar = (juce::int64) bar;
                // Ardour's beat in the bar comes in ticks of 1/1920, as a float.
                const auto inBar = beat - bar * 4.0;
                message.barBeat = (double) (float) (host == Host::ardourLv2 ? std::round (inBar * 1920.0) / 1920.0 : inBar);
            }
            if (host != Host::jalvLv2 || relocated || bpm != lastBpm)
                follower.receive (message, 0);
            lastBpm = bpm;
        }
        void endBlock (int numSamples) { follower.advance (numSamples); }

        juce::Optional<PositionInfo> getPosition() const override
        {
            return host == Host::ardourVst3 ? juce::Optional<PositionInfo> (vst3) : follower.getPosition();
        }

        Host host;
        const TempoMap& map;
        PositionInfo vst3;
        PositionFollower follower { rate };
        double lastBpm = 0.0;
    };

    static std::unique_ptr<TamborixAudioProcessor> hatsOn (const std::vector<int>& steps)
    {
        auto processor = RenderHelpers::makeProcessor();
        RenderHelpers::playHats (*processor, steps);
        return processor;
    }

    static std::vector<float> play (TamborixAudioProcessor& processor, HostPlayHead& head, const std::vector<Pass>& passes, int blockSize)
    {
        processor.setPlayHead (&head);
        processor.setRateAndBufferSizeDetails (rate, blockSize);
        processor.prepareToPlay (rate, blockSize);
        std::vector<float> out;
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        for (const auto& pass : passes)
        {
            auto relocated = true;
            for (auto at = pass.from; at < pass.to;)
            {
                const auto n = (int) std::min ((double) blockSize, pass.to - at);
                head.startBlock (at, relocated);
                buffer.setSize (2, n, false, false, true);
                midi.clear();
                processor.processBlock (buffer, midi);
                head.endBlock (n);
                out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + n);
                at += n;
                relocated = false;
            }
        }
        processor.setPlayHead (nullptr);
        return out;
    }
} // namespace HostTimelines

// Each host's transport, at 97 BPM where Ardour's rounding is worst: every
// step on the sample its beat gives in the host's own tempo map, and the
// same samples whichever host and block size.
TEST (Transport, EveryHostsPositionPlaysTheStepsOnTheHostsOwnGrid)
{
    using namespace HostTimelines;
    struct Case
    {
        const char* name;
        TempoMap map;
        double fromBeat, toBeat;
    };
    const std::vector<Case> cases {
        { "97 BPM from the start", { { { 0.0, 97.0 } } }, 0.0, 12.0 },
        { "a start in the middle of a bar", { { { 0.0, 97.0 } } }, 2.625, 12.0 },
        { "a tempo change inside a bar", { { { 0.0, 97.0 }, { 5.25, 131.0 } } }, 0.0, 12.0 },
        { "a slowing inside a bar, after a start in one", { { { 0.0, 120.0 }, { 1.25, 90.0 } } }, 0.375, 8.0 },
    };
    for (const auto& c : cases)
    {
        const auto from = std::ceil (c.map.sampleAt (c.fromBeat));
        const auto to = std::floor (c.map.sampleAt (c.toBeat));
        std::vector<int> expected;
        for (auto k = std::ceil (c.fromBeat * 4.0 - 1.0e-9); k / 4.0 < c.toBeat; k += 1.0)
            if (const auto at = c.map.sampleAt (k / 4.0); at >= from - 0.5 && at < to)
                expected.push_back ((int) std::llround (at - from));

        for (const auto host : { Host::ardourVst3, Host::ardourLv2, Host::jalvLv2, Host::museLv2 })
            for (const auto blockSize : { 64, 333, 1024 })
            {
                SCOPED_TRACE (juce::String (c.name) + ", " + nameOf (host) + ", blocks of " + juce::String (blockSize));
                auto processor = hatsOn ({});
                HostPlayHead head (host, c.map);
                const auto onsets = Measure::onsets (play (*processor, head, { { from, to } }, blockSize), 1.0e-6f);
                ASSERT_EQ (onsets.size(), expected.size());
                for (size_t i = 0; i < onsets.size(); ++i)
                    EXPECT_NEAR (onsets[i], expected[i], 1) << "step " << i;
            }
    }
}

// A loop in Ardour: the last block of a pass runs 16 samples past the loop's
// end and the next pass starts 16 samples after its start. Every pass plays
// its first step once: in the last pass's overrun when a step lies on the
// loop's end (which is where the next pass's first step belongs), else on
// the next pass's first sample, never both.
TEST (Transport, EachPassOfAHostsLoopPlaysItsFirstStepOnce)
{
    using namespace HostTimelines;
    const TempoMap map { { { 0.0, 97.0 } } };
    struct Case
    {
        const char* name;
        std::vector<int> steps;
        double loopStart, loopEnd;
    };
    const std::vector<Case> cases {
        { "a step on the loop's end", { 0, 4, 8, 12 }, 4.0, 8.0 },
        { "no step on the loop's end", { 0 }, 4.0, 6.0 },
    };
    for (const auto& c : cases)
    {
        const auto start = std::round (map.sampleAt (c.loopStart)), end = std::round (map.sampleAt (c.loopEnd));
        const std::vector<Pass> passes { { 0.0, end + 16.0 }, { start + 16.0, end + 16.0 }, { start + 16.0, end + 16.0 } };

        // Each pass's steps on their samples, and its first one, which the
        // host's late start skipped, at the pass's first sample unless the
        // pass before played one in its overrun.
        std::vector<int> expected;
        double outStart = 0.0;
        for (size_t p = 0; p < passes.size(); ++p)
        {
            for (auto bar = 0.0; bar < 3.0; ++bar)
                for (const auto k : c.steps)
                    if (const auto at = map.sampleAt (bar * 4.0 + k / 4.0); at >= passes[p].from && at < passes[p].to)
                        expected.push_back ((int) std::llround (outStart + at - passes[p].from));
            if (p > 0 && (expected.empty() || expected.back() < (int) outStart - 100))
                expected.push_back ((int) outStart);
            std::sort (expected.begin(), expected.end());
            outStart += passes[p].to - passes[p].from;
        }

        for (const auto host : { Host::ardourVst3, Host::ardourLv2, Host::jalvLv2, Host::museLv2 })
            for (const auto blockSize : { 64, 1024 })
            {
                SCOPED_TRACE (juce::String (c.name) + ", " + nameOf (host) + ", blocks of " + juce::String (blockSize));
                auto processor = hatsOn (c.steps);
                HostPlayHead head (host, map);
                const auto onsets = Measure::onsets (play (*processor, head, passes, blockSize), 1.0e-6f);
                ASSERT_EQ (onsets.size(), expected.size());
                for (size_t i = 0; i < onsets.size(); ++i)
                    EXPECT_NEAR (onsets[i], expected[i], 1) << "onset " << i;
            }
    }
}

// The follower alone: keys a host may leave out, a message in the middle of
// a block, a stop, and a host that gives a frame but no musical position.
TEST (Transport, TheFollowerWorksOutThePositionFromWhateverAHostSends)
{
    using namespace HostTimelines;
    PositionFollower follower (48000.0);
    EXPECT_FALSE (follower.getPosition().hasValue());

    // A bar and a beat in it, in 6/8: beats are eighth notes.
    PositionFollower::Message message;
    message.frame = 96000;
    message.speed = 1.0;
    message.bar = 2;
    message.barBeat = 1.5;
    message.beatUnit = 8;
    message.beatsPerBar = 6.0;
    message.bpm = 120.0;
    follower.receive (message, 0);
    auto position = follower.getPosition();
    ASSERT_TRUE (position.hasValue() && position->getPpqPosition().hasValue());
    EXPECT_DOUBLE_EQ (*position->getPpqPosition(), (2.0 * 6.0 + 1.5) * 0.5);
    EXPECT_DOUBLE_EQ (*position->getPpqPositionOfLastBarStart(), 6.0);
    EXPECT_TRUE (position->getIsPlaying());

    // Carried on by counting frames at the last tempo.
    follower.advance (24000);
    position = follower.getPosition();
    EXPECT_DOUBLE_EQ (*position->getPpqPosition(), 6.75 + 1.0);
    EXPECT_EQ (*position->getTimeInSamples(), 120000);

    // A message 100 samples into the block speaks of that sample.
    PositionFollower::Message beat;
    beat.beat = 40.0;
    follower.receive (beat, 100);
    EXPECT_NEAR (*follower.getPosition()->getPpqPosition(), 20.0 - 100.0 * 120.0 / 60.0 / 48000.0, 1.0e-12);

    // A stop: the position stays where it is.
    PositionFollower::Message stop;
    stop.speed = 0.0;
    follower.receive (stop, 0);
    const auto stoppedAt = *follower.getPosition()->getPpqPosition();
    follower.advance (48000);
    EXPECT_FALSE (follower.getPosition()->getIsPlaying());
    EXPECT_DOUBLE_EQ (*follower.getPosition()->getPpqPosition(), stoppedAt);

    // JACK without a tempo master: a frame and a speed, no musical place.
    PositionFollower jack (48000.0);
    PositionFollower::Message frameOnly;
    frameOnly.frame = 4800;
    frameOnly.speed = 1.0;
    jack.receive (frameOnly, 0);
    EXPECT_TRUE (jack.getPosition()->getIsPlaying());
    EXPECT_FALSE (jack.getPosition()->getPpqPosition().hasValue());
    EXPECT_EQ (*jack.getPosition()->getTimeInSamples(), 4800);

    // Garbage a host might send is passed by.
    PositionFollower::Message broken;
    broken.bpm = std::numeric_limits<double>::quiet_NaN();
    broken.beat = std::numeric_limits<double>::infinity();
    broken.beatUnit = 0;
    follower.receive (broken, -5);
    EXPECT_TRUE (std::isfinite (*follower.getPosition()->getPpqPosition()));
}

// Without a musical position, the patterns run at the internal tempo from
// the host's sample 0 (JACK's transport with no tempo master, as jalv gives
// it): a step every 1/16 at 120 BPM is one every 6000 samples at 48 kHz.
TEST (Transport, AHostWithOnlyASamplePositionPlaysAtTheInternalTempo)
{
    using namespace HostTimelines;
    struct FramesOnly : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setIsPlaying (true);
            info.setTimeInSamples (frame);
            return info;
        }
        juce::int64 frame = 3000;
    } head;

    auto processor = hatsOn ({});
    processor->setPlayHead (&head);
    processor->setRateAndBufferSizeDetails (48000.0, 512);
    processor->prepareToPlay (48000.0, 512);
    std::vector<float> out;
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    for (int i = 0; i < 60; ++i, head.frame += 512)
    {
        processor->processBlock (buffer, midi);
        out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 512);
    }
    processor->setPlayHead (nullptr);
    const auto onsets = Measure::onsets (out, 1.0e-6f);
    ASSERT_GE (onsets.size(), 4u);
    for (size_t i = 0; i < onsets.size(); ++i)
        EXPECT_EQ (onsets[i], 3000 + 6000 * (int) i);
}
