// Guards the drums' own stages against JUCE's: the ladder filter, the
// compressor, noise gate and limiter, the room and the echo's delay line each
// do JUCE's arithmetic for less, and must give JUCE's output bit for bit,
// whatever the block sizes, through changes of setting (cutoffs and gains
// gliding, envelopes following) and resets, on one channel or two. And the
// chains run their stages on one channel until the first stereo stage, which
// gives the same samples only while each such stage treats every channel
// alone: on a channel of two equal ones it must give what it gives on one.
#include <gtest/gtest.h>

#include "Util/Delay.h"
#include "Util/Dynamics.h"
#include "Util/Ladder.h"
#include "Util/Room.h"

#include <functional>

namespace
{
    using Samples = std::vector<float>;

    // Two seconds of loud noise at 48 kHz with hits of silence, so that
    // envelopes rise and fall and a gate opens and closes.
    Samples stageNoise (int seed)
    {
        // The seed fixes the sequence, so each call with the same number yields the same samples
        // and a failing comparison can be repeated.
        juce::Random random (seed);
        Samples noise (96000);
        // The level steps every 2400 samples through 0.2, 1.2, 2.2, 3.2 and 4.2, so peaks go well
        // past full scale. Every fourth stretch of 4800 samples is silent: samples 14400 to 19199
        // give 14400 / 4800 = 3, hence zeros, and sound returns at 19200.
        for (size_t i = 0; i < noise.size(); ++i)
            noise[i] = (i / 4800) % 4 == 3 ? 0.0f : (random.nextFloat() * 2.0f - 1.0f) * (0.2f + (float) ((i / 2400) % 5));
        return noise;
    }

    // Runs each channel's samples through a stage in blocks of varying size
    // (1 to 500 samples), calling change at the start of every block from
    // the middle on. Returns the channels.
    template <typename Stage>
    std::vector<Samples> runStage (Stage& stage, std::vector<Samples> channels, const std::function<void (Stage&, size_t)>& change)
    {
        // The first channel sets the length for all, so there must be at least one channel and
        // none may be shorter than the first.
        const auto length = channels[0].size();
        for (size_t start = 0, block = 0; start < length; ++block)
        {
            // The product is reduced before the 1 is added: block 0 has 1 sample, block 1 has 38,
            // block 13 has 482 and block 14 has 19. A size is at least 1, so the loop moves on,
            // and the last block is cut to what remains. With about 250 samples on average, 96000
            // samples take some 380 blocks.
            const auto count = std::min<size_t> ({ 1 + block * 37 % 500, length - start });
            // The first half runs on the prepared settings alone. After it, change acts before the
            // block is processed, so a new setting meets the block's first sample; the block
            // numbers it sees start at roughly 190.
            if (start >= length / 2)
                change (stage, block);
            // The audio block only refers to this array of pointers and doesn't copy the samples,
            // so the array must live until process has returned.
            std::vector<float*> pointers;
            for (auto& channel : channels)
                pointers.push_back (channel.data() + start);
            juce::dsp::AudioBlock<float> audio (pointers.data(), pointers.size(), count);
            // The stage overwrites the samples in place. The channels were passed by value, so the
            // caller's input stays as it was and can be compared with the result.
            stage.process (juce::dsp::ProcessContextReplacing<float> (audio));
            start += count;
        }
        return channels;
    }

    // The maximum block size of 512 must stay at or above the largest block runStage makes, which
    // is 500 samples.
    const juce::dsp::ProcessSpec spec48 { 48000.0, 512, 2 };

    juce::dsp::ProcessSpec withChannels (juce::uint32 channels)
    {
        auto spec = spec48;
        spec.numChannels = channels;
        return spec;
    }

    // Ours and JUCE's on the same calls, in stereo (two different signals)
    // and ours on one channel and on two equal ones: all must agree.
    template <typename Ours, typename Juces>
    void expectSameAsJuce (const std::function<void (Ours&, juce::uint32)>& prepareOurs, const std::function<void (Juces&)>& prepareJuces,
                           const std::function<void (Ours&, size_t)>& changeOurs, const std::function<void (Juces&, size_t)>& changeJuces)
    {
        // Different noise on the two sides lets a stage that leaks one channel into the other, or
        // swaps them, show up.
        const auto left = stageNoise (1), right = stageNoise (2);

        Ours ours;
        Juces juces;
        // Only our stage takes a channel count, because it is prepared again below for one
        // channel; JUCE's is run in stereo only.
        prepareOurs (ours, 2);
        prepareJuces (juces);
        const auto ourStereo = runStage<Ours> (ours, { left, right }, changeOurs);
        const auto juceStereo = runStage<Juces> (juces, { left, right }, changeJuces);
        // Vectors of floats compare with ==, without tolerance: one differing last bit fails, and
        // so does a NaN on both sides.
        EXPECT_EQ (ourStereo[0], juceStereo[0]);
        EXPECT_EQ (ourStereo[1], juceStereo[1]);
        EXPECT_NE (ourStereo[0], left) << "the stage changed nothing: the comparison shows nothing";

        // Fresh instances are needed, since the stereo run has left its envelopes, filter memory
        // or delayed samples in the first one.
        Ours mono, twoEqual;
        prepareOurs (mono, 1);
        prepareOurs (twoEqual, 2);
        const auto one = runStage<Ours> (mono, { left }, changeOurs);
        const auto two = runStage<Ours> (twoEqual, { left, left }, changeOurs);
        // One channel must equal both of the two equal ones, and also the left of the stereo run,
        // where the right carried other noise. The last check shows that the right channel has no
        // influence on the left.
        EXPECT_EQ (one[0], two[0]);
        EXPECT_EQ (one[0], two[1]);
        EXPECT_EQ (one[0], ourStereo[0]);
    }

    // The room as the drums use it, and JUCE's, side by side: stereo or
    // mono, with its settings moving and a reset (as a voice waking) on the
    // way.
    struct RoomStage
    {
        Room room;
        // Room takes a block rather than a context, so this adapter gives it the process call that
        // runStage makes.
        void process (const juce::dsp::ProcessContextReplacing<float>& context) { room.process (context.getOutputBlock()); }
    };
    struct JuceRoomStage
    {
        juce::Reverb room;
        void process (const juce::dsp::ProcessContextReplacing<float>& context)
        {
            // In a replacing context the output block already holds the input, so the reverb reads
            // and writes the same samples.
            auto& block = context.getOutputBlock();
            if (block.getNumChannels() == 2)
                room.processStereo (block.getChannelPointer (0), block.getChannelPointer (1), (int) block.getNumSamples());
            else
                room.processMono (block.getChannelPointer (0), (int) block.getNumSamples());
        }
    };

    // The settings depend on the block number alone, so both rooms get identical floats. Block 1
    // gives a room size of 0.4, wet 0.1 and dry 0.9; block 5 gives wet 0 and dry 1. Room size
    // cycles over 7 blocks and wet level over 5, so a pair recurs after 35.
    juce::Reverb::Parameters roomParameters (size_t block)
    {
        juce::Reverb::Parameters parameters;
        parameters.roomSize = 0.3f + 0.1f * (float) (block % 7);
        parameters.damping = 0.4f;
        parameters.wetLevel = 0.1f * (float) (block % 5);
        parameters.dryLevel = 1.0f - parameters.wetLevel;
        parameters.width = 0.2f;
        return parameters;
    }
} // namespace

TEST (Stages, LadderGivesJucesLadderFilterBitForBit)
{
    for (const auto mode : { juce::dsp::LadderFilterMode::LPF24, juce::dsp::LadderFilterMode::HPF12, juce::dsp::LadderFilterMode::HPF24 })
    {
        SCOPED_TRACE ((int) mode);
        // A generic lambda sends the same calls in the same order to both filter types; separate
        // copies could drift apart and compare different set-ups.
        auto setUp = [mode] (auto& filter, const juce::dsp::ProcessSpec& spec)
        {
            filter.prepare (spec);
            filter.setEnabled (true);
            filter.setMode (mode);
            filter.setDrive (1.0f);
            filter.setResonance (0.0f);
            filter.setCutoffFrequencyHz (500.0f);
            // In JUCE's filter the reset clears the state and ends the glides at their targets, so
            // the run starts at 500 Hz. The drive is raised to 3 only after it, which also covers
            // a drive change that no reset follows.
            filter.reset();
            filter.setDrive (3.0f);
        };
        auto change = [] (auto& filter, size_t block)
        {
            // The cutoff changes in a cycle of 3 blocks, the resonance in one of 4 and the drive,
            // from 1 to 9, in one of 9, so the combination repeats only after 36 blocks.
            filter.setCutoffFrequencyHz (block % 3 == 0 ? 7000.0f : 900.0f); // glides
            filter.setResonance (block % 4 == 0 ? 0.8f : 0.3f);
            filter.setDrive (1.0f + (float) (block % 9));
        };
        // Both types are named because they can't be deduced from lambdas. Ours is set up for the
        // channel count asked for, JUCE's for two, and the one generic change serves both.
        expectSameAsJuce<Ladder, juce::dsp::LadderFilter<float>> ([&] (Ladder& f, juce::uint32 channels)
                                                                  {
                                                                      setUp (f, withChannels (channels));
                                                                  },
                                                                  [&] (juce::dsp::LadderFilter<float>& f)
                                                                  {
                                                                      setUp (f, spec48);
                                                                  },
                                                                  change, change);
    }
}

TEST (Stages, DynamicsGiveJucesCompressorGateAndLimiterBitForBit)
{
    {
        SCOPED_TRACE ("compressor");
        auto setUp = [] (auto& compressor, const juce::dsp::ProcessSpec& spec)
        {
            compressor.prepare (spec);
            compressor.setAttack (10.0f);
            compressor.setRelease (25.0f);
            compressor.setRatio (8.0f);
            compressor.setThreshold (-15.0f);
        };
        auto change = [] (auto& compressor, size_t block)
        {
            // The threshold runs from -5 down to -24 dB over 20 blocks and then jumps back.
            compressor.setThreshold (-5.0f - (float) (block % 20));
            // A reset amid loud signal checks that both envelopes restart from the same state, not
            // just that they follow alike.
            if (block % 50 == 0)
                compressor.reset();
        };
        expectSameAsJuce<Dynamics::Compressor, juce::dsp::Compressor<float>> ([&] (auto& c, juce::uint32 channels)
                                                                              {
                                                                                  setUp (c, withChannels (channels));
                                                                              },
                                                                              [&] (auto& c)
                                                                              {
                                                                                  setUp (c, spec48);
                                                                              },
                                                                              change, change);
    }
    {
        SCOPED_TRACE ("gate");
        auto setUp = [] (auto& gate, const juce::dsp::ProcessSpec& spec)
        {
            gate.prepare (spec);
            // Times are in milliseconds: at 48 kHz the attack is 2.4 samples and the release 4.8,
            // so the gate reacts almost sample by sample and an error in its envelope shows at
            // once.
            gate.setAttack (0.05f);
            gate.setRelease (0.1f);
            gate.setThreshold (-6.0f); // the quieter stretches of the noise fall under it
            gate.setRatio (8.0f);
        };
        auto change = [] (auto& gate, size_t block)
        {
            // From -1 to -40 dB over 40 blocks, the threshold passes from above much of the noise
            // to below nearly all of it, so the gate works on both sides of it.
            gate.setThreshold (-1.0f - (float) (block % 40));
        };
        expectSameAsJuce<Dynamics::Gate, juce::dsp::NoiseGate<float>> ([&] (auto& g, juce::uint32 channels)
                                                                       {
                                                                           setUp (g, withChannels (channels));
                                                                       },
                                                                       [&] (auto& g)
                                                                       {
                                                                           setUp (g, spec48);
                                                                       },
                                                                       change, change);
    }
    {
        SCOPED_TRACE ("limiter");
        auto setUp = [] (auto& limiter, const juce::dsp::ProcessSpec& spec)
        {
            limiter.prepare (spec);
            limiter.setThreshold (-2.0f);
            limiter.setRelease (25.0f);
        };
        auto change = [] (auto& limiter, size_t block)
        {
            limiter.setThreshold (block % 2 == 0 ? -8.0f : -1.0f); // the make-up gain glides
            // Multiples of 60 are even, so a reset comes right after the threshold was set to -8
            // dB, when that change has just begun to take effect.
            if (block % 60 == 0)
                limiter.reset();
        };
        expectSameAsJuce<Dynamics::Limiter, juce::dsp::Limiter<float>> ([&] (auto& l, juce::uint32 channels)
                                                                        {
                                                                            setUp (l, withChannels (channels));
                                                                        },
                                                                        [&] (auto& l)
                                                                        {
                                                                            setUp (l, spec48);
                                                                        },
                                                                        change, change);
    }
}

TEST (Stages, RoomGivesJucesReverbBitForBitInStereoAndMono)
{
    // The room doesn't go through expectSameAsJuce, which wants two equal channels to give what
    // one gives. JUCE's stereo reverb sums both inputs and tunes its two sides differently, so
    // stereo and mono are each compared with JUCE's own mode instead.
    for (const auto channels : { 2u, 1u })
    {
        SCOPED_TRACE (channels);
        RoomStage ours;
        JuceRoomStage juces;
        // Parameters come before the sample rate on both sides. In JUCE's reverb, setting the rate
        // ends the glides at their targets, so the run starts at these values; the other way round
        // it would start in a glide.
        ours.room.setParameters (roomParameters (1));
        ours.room.setSampleRate (48000.0);
        juces.room.setParameters (roomParameters (1));
        juces.room.setSampleRate (48000.0);

        auto changeOurs = [] (RoomStage& stage, size_t block)
        {
            // Same order as in the set-up: on every 70th block the reset then lands on this
            // block's parameters instead of gliding to them.
            stage.room.setParameters (roomParameters (block));
            if (block % 70 == 0)
                stage.room.setSampleRate (48000.0); // empties it, as a waking voice does
        };
        auto changeJuces = [] (JuceRoomStage& stage, size_t block)
        {
            stage.room.setParameters (roomParameters (block));
            if (block % 70 == 0)
                stage.room.setSampleRate (48000.0);
        };
        std::vector<Samples> input { stageNoise (3) };
        if (channels == 2)
            input.push_back (stageNoise (4));
        const auto ourOutput = runStage<RoomStage> (ours, input, changeOurs);
        const auto juceOutput = runStage<JuceRoomStage> (juces, input, changeJuces);
        // This compares the vectors of channels as a whole, so the number of channels, their
        // lengths and every sample must match.
        EXPECT_EQ (ourOutput, juceOutput);
        EXPECT_NE (ourOutput[0], input[0]);
    }
}

TEST (Stages, DelayGivesWhatJucesDelayLineAndMixerGave)
{
    // JUCE's delay lines and balanced mixers, stage after stage, as the echo
    // was built on them.
    struct JuceEcho
    {
        // Each stage has its own line and mixer, and the stage count given to set must not exceed
        // the size of these arrays.
        std::array<juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Linear>, Delay::maxStages> lines;
        std::array<juce::dsp::DryWetMixer<float>, Delay::maxStages> mixers;
        int stages = 1;

        void prepare (juce::dsp::ProcessSpec spec)
        {
            for (size_t i = 0; i < lines.size(); ++i)
            {
                lines[i].prepare (spec);
                mixers[i].prepare (spec);
                // One second of samples, 48000 here, is the room the longest delay set below
                // needs.
                lines[i].setMaximumDelayInSamples ((int) spec.sampleRate);
                mixers[i].setMixingRule (juce::dsp::DryWetMixingRule::balanced);
                mixers[i].setWetMixProportion (0.5f / (float) (i + 1));
            }
        }
        void set (float delay, float level, int count)
        {
            for (size_t i = 0; i < lines.size(); ++i)
            {
                lines[i].setDelay (delay);
                // Each stage is quieter than the one before: a level of 0.6 gives 0.6, 0.3, 0.2
                // and 0.15. The division is done in double and rounded to float once; doing it in
                // float could change the last bit and break the exact comparison. Stages not in
                // use are set too, so they are ready when the count rises.
                mixers[i].setWetMixProportion ((float) ((double) level / (double) (1 + i)));
            }
            stages = count;
        }
        void process (const juce::dsp::ProcessContextReplacing<float>& context)
        {
            auto& block = context.getOutputBlock();
            // Each stage works on the whole block and hands its mix to the next. Stages past the
            // count are skipped, and their lines keep the samples they hold until the count takes
            // them in again.
            for (size_t i = 0; i < (size_t) stages; ++i)
            {
                // JUCE's mixer glides to a new proportion; the reset ends that glide at its
                // target, so a new level holds from the first sample of the block.
                mixers[i].reset();
                // The dry samples must be stored before the loop below overwrites the block with
                // delayed ones.
                mixers[i].pushDrySamples (block);
                for (size_t channel = 0; channel < block.getNumChannels(); ++channel)
                    for (size_t n = 0; n < block.getNumSamples(); ++n)
                    {
                        // One push and one pop per sample keep the line's write and read positions
                        // moving together, separately for each channel.
                        lines[i].pushSample ((int) channel, block.getSample ((int) channel, (int) n));
                        block.setSample ((int) channel, (int) n, lines[i].popSample ((int) channel));
                    }
                mixers[i].mixWetSamples (block);
            }
        }
    };

    auto changeOurs = [] (Delay& delay, size_t block)
    {
        // Delays such as 1234.5 plus the block number fall halfway between two samples, so the
        // interpolation is tested; every fifth block jumps to a whole number of samples.
        delay.setDelay (block % 5 == 0 ? 48000.0f : 1234.5f + (float) block); // up to the longest, one second
        delay.setDelayLevel (0.1f * (float) (block % 10));
        // Counts from 0 to 11 go in as they are, so Delay itself has to bring them into its range.
        delay.setFeedback ((int) (block % 12));
    };
    auto changeJuces = [] (JuceEcho& echo, size_t block)
    {
        // The plain JUCE chain has no limits of its own, so the count is clamped here: 0 becomes
        // 1, and 11 becomes 10. The delay and level expressions must stay the same as in
        // changeOurs, down to the float arithmetic.
        echo.set (block % 5 == 0 ? 48000.0f : 1234.5f + (float) block, 0.1f * (float) (block % 10), juce::jlimit (1, 10, (int) (block % 12)));
    };
    expectSameAsJuce<Delay, JuceEcho> ([] (Delay& delay, juce::uint32 channels)
                                       {
                                           auto spec = withChannels (channels);
                                           delay.prepare (spec);
                                           delay.setDelay (300.7f);
                                           delay.setDelayLevel (0.6f);
                                           delay.setFeedback (4);
                                       },
                                       [] (JuceEcho& echo)
                                       {
                                           echo.prepare (spec48);
                                           echo.set (300.7f, 0.6f, 4);
                                       },
                                       changeOurs, changeJuces);
}

// JUCE's gain, which the chains use as it is, also gives each of two equal
// channels what it gives one, gliding or not.
TEST (Stages, JucesGainTreatsEachChannelAlone)
{
    auto run = [] (juce::uint32 channels)
    {
        juce::dsp::Gain<float> gain;
        gain.prepare (withChannels (channels));
        // The ramp lasts 2400 samples, while a target holds for at most two blocks, 1000 samples,
        // once the changes begin. So the gain keeps gliding all through the second half.
        gain.setRampDurationSeconds (0.05);
        gain.setGainLinear (0.5f);
        // This makes as many copies of one signal as there are channels, so any difference between
        // the outputs comes from the gain.
        std::vector<Samples> input ((size_t) channels, stageNoise (5));
        return runStage<juce::dsp::Gain<float>> (gain, input, [] (juce::dsp::Gain<float>& g, size_t block)
                                                 {
                                                     g.setGainLinear (block % 3 == 0 ? 2.5f : 0.7f);
                                                 });
    };
    const auto one = run (1), two = run (2);
    EXPECT_EQ (two[0], one[0]);
    EXPECT_EQ (two[1], one[0]);
}
