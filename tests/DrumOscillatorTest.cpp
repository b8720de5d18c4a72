// Guards the drum tone every kick, snare and hi-hat hit is made of: envelope
// lengths fixed at note start, the shaped and squared envelopes sample by
// sample, the pitch sweep, the velocity curve and identical channels.
#include <gtest/gtest.h>

#include "Util/DrumOscillator.h"

#include <sstream>

namespace
{
    // A Square operator at frequency 0 holds phase 0 and outputs -amplitude,
    // so the oscillator's output shows its envelopes directly.
    struct Fixture
    {
        // Members are set up in declaration order, so std::cout is already redirected while the
        // oscillator is being built. Amplitude 0 for one operator leaves the other's envelope
        // alone in the output.
        explicit Fixture (float toneAmplitude, float impactAmplitude, double sampleRate = 48000.0, int channels = 2)
            : oscillator (new FMOperator (1.0f, toneAmplitude, Square), new FMOperator (1.0f, impactAmplitude, Square))
            , spec { sampleRate, 4096, (juce::uint32) channels }
            , buffer (channels, 4096)
        {
            // The spec promises blocks of at most 4096 samples, so render must never pass a longer
            // one.
            oscillator.prepare (spec);
        }

        // Renders n samples in blocks of up to 4096 and returns channel 0.
        std::vector<float> render (int n)
        {
            std::vector<float> out;
            while (n > 0)
            {
                const auto count = std::min (n, 4096);
                juce::dsp::AudioBlock<float> block (buffer);
                auto sub = block.getSubBlock (0, (size_t) count);
                // The marker value exposes any sample that process leaves unwritten or adds to
                // instead of replacing, silent samples included.
                sub.fill (123.0f);
                // The sub-block refers to the buffer's own memory, so the result can be read from
                // the buffer afterwards.
                oscillator.process (juce::dsp::ProcessContextReplacing<float> (sub));
                for (int c = 1; c < buffer.getNumChannels(); ++c)
                    for (int i = 0; i < count; ++i)
                        EXPECT_EQ (buffer.getSample (c, i), buffer.getSample (0, i));
                out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + count);
                n -= count;
            }
            return out;
        }

        std::ostringstream silence;
        // Must stay declared after silence, whose buffer it installs, and before oscillator.
        std::streambuf* previous = std::cout.rdbuf (silence.rdbuf());
        DrumOscillator oscillator;
        juce::dsp::ProcessSpec spec;
        juce::AudioBuffer<float> buffer;

        // The body runs before the members are destroyed, so std::cout gets its old buffer back
        // while silence still exists.
        ~Fixture() { std::cout.rdbuf (previous); }
    };
} // namespace

TEST (DrumOscillator, SilentBeforeAnyNote)
{
    Fixture f (1.0f, 1.0f);
    // 5000 samples take two blocks, 4096 and 904, so silence is checked across a block boundary
    // too.
    for (auto sample : f.render (5000))
        ASSERT_EQ (sample, 0.0f);
}

TEST (DrumOscillator, AmplitudeEnvelopeIsAShapedRampOverTheDecayInSamples)
{
    for (float shape : { 1.0f, 2.0f, 3.7f })
    {
        SCOPED_TRACE (shape);
        Fixture f (1.0f, 0.0f);
        f.oscillator.setDecay (0.25f);
        f.oscillator.setDecayShape (shape);
        f.oscillator.noteOn();

        // The decay is 0.25 * 48000 = 12000 samples, so the note ends inside the third block,
        // which covers 8192 to 12287.
        const auto out = f.render (13000);
        EXPECT_EQ (out[0], -1.0f);
        // Sample i has the level ((12000 - i) / 12000) ^ shape: 0.5 ^ shape here and 0.75 ^ shape
        // at 3000.
        EXPECT_FLOAT_EQ (out[6000], -std::pow (0.5f, shape));
        EXPECT_FLOAT_EQ (out[3000], -std::pow (0.75f, shape));
        // The last sample of the ramp is still 1 / 12000 to the power of the shape, so an envelope
        // one sample short fails here.
        EXPECT_LT (out[11999], 0.0f);
        for (size_t i = 12000; i < out.size(); ++i)
            ASSERT_EQ (out[i], 0.0f) << "sample " << i;
    }
}

TEST (DrumOscillator, ImpactEnvelopeIsASquaredRampOverTheImpactDecay)
{
    struct Case
    {
        double sampleRate;
        float impactDecay;
        int length;
    };

    // The second case has a fractional length: 44100 * 0.0825 is 3638.25, and the envelope must
    // drop the fraction.
    for (const auto& c : { Case { 48000.0, 0.075f, 3600 }, Case { 44100.0, 0.0825f, 3638 }, Case { 96000.0, 0.05f, 4800 } })
    {
        SCOPED_TRACE (c.sampleRate);
        Fixture f (0.0f, 1.0f, c.sampleRate);
        f.oscillator.setImpactDecay (c.impactDecay);
        f.oscillator.noteOn();

        const auto out = f.render (c.length + 100);
        EXPECT_EQ (out[0], -1.0f);
        // The lengths are all even, so this is the exact middle, where the squared ramp gives
        // 0.25.
        EXPECT_FLOAT_EQ (out[(size_t) c.length / 2], -std::pow ((float) (c.length - c.length / 2) / (float) c.length, 2.0f));
        EXPECT_LT (out[(size_t) c.length - 1], 0.0f);
        EXPECT_EQ (out[(size_t) c.length], 0.0f);
    }
}

TEST (DrumOscillator, ToneAndImpactAddUp)
{
    Fixture f (0.5f, 0.25f);
    f.oscillator.setDecayShape (1.0f);
    f.oscillator.noteOn();
    const auto out = f.render (2);
    EXPECT_FLOAT_EQ (out[0], -0.75f);

    // No decay is set here, so the 12000 and 3600 samples also pin the defaults of 0.25 s and
    // 0.075 s at 48 kHz.
    const auto a = (12000.0f - 1.0f) / 12000.0f, b = std::pow ((3600.0f - 1.0f) / 3600.0f, 2.0f);
    EXPECT_FLOAT_EQ (out[1], -0.5f * a - 0.25f * b);
}

TEST (DrumOscillator, VelocityScalesByItsPowerOf1_25)
{
    struct Case
    {
        float velocity, gain;
    };

    for (const auto& c : { Case { 1.0f, 1.0f }, Case { 0.5f, 0.42044821f }, Case { 0.0f, 0.0f }, Case { 0.8f, 0.75659329f } })
    {
        SCOPED_TRACE (c.velocity);
        Fixture f (1.0f, 0.0f);
        f.oscillator.setVelocity (c.velocity);
        f.oscillator.noteOn();
        // The first sample has its envelope at 1, so it shows the velocity gain alone.
        EXPECT_NEAR (f.render (1)[0], -c.gain, 1.0e-6f);
    }
}

TEST (DrumOscillator, LengthsAreFixedAtNoteOn)
{
    Fixture f (1.0f, 0.0f);
    f.oscillator.setDecayShape (1.0f);
    f.oscillator.setDecay (0.1f);
    f.oscillator.noteOn();

    f.render (100);
    f.oscillator.setDecay (0.5f); // the sounding note keeps 4800 samples
    auto out = f.render (4800);
    // 100 samples of the note were rendered before, so index 4699 is its sample 4799, the last of
    // 4800.
    EXPECT_LT (out[4699], 0.0f);
    EXPECT_EQ (out[4700], 0.0f);

    f.oscillator.noteOff(); // changes nothing
    f.oscillator.noteOn();  // the next note takes 24000
    out = f.render (24001);
    EXPECT_FLOAT_EQ (out[12000], -0.5f);
    EXPECT_LT (out[23999], 0.0f);
    EXPECT_EQ (out[24000], 0.0f);
}

TEST (DrumOscillator, ResetRestartsTheEnvelopesNotThePhases)
{
    // A Saw tone shows its phase; reset puts both envelopes back at 1.
    std::ostringstream quiet;
    // Only EXPECT checks fit below: a failed ASSERT would return before std::cout is restored. The
    // inner braces destroy the oscillator while output is still silenced.
    auto* previous = std::cout.rdbuf (quiet.rdbuf());
    {
        DrumOscillator oscillator (new FMOperator (1.0f, 1.0f, Saw), new FMOperator (1.0f, 0.0f, Square));
        juce::dsp::ProcessSpec spec { 48000.0, 64, 1 };
        oscillator.prepare (spec);
        oscillator.setFrequency (1000.0f);
        // With a constant pitch, each sample advances the phase by the same step.
        oscillator.setPitchEnvelope (false);
        oscillator.setDecayShape (1.0f);
        oscillator.noteOn();

        juce::AudioBuffer<float> buffer (1, 10);
        juce::dsp::AudioBlock<float> block (buffer);
        oscillator.process (juce::dsp::ProcessContextReplacing<float> (block));
        EXPECT_FLOAT_EQ (buffer.getSample (0, 0), -1.0f); // phase 0: Saw at -pi

        oscillator.reset();
        oscillator.process (juce::dsp::ProcessContextReplacing<float> (block));
        const auto step = static_cast<float> (juce::MathConstants<float>::twoPi / 48000.0 * 1000.0);
        // Ten steps were rendered before the reset, giving 2 * 10 * 1000 / 48000 - 1, about
        // -0.5833. A restarted phase would give -1, and an envelope left running would be off by
        // about 0.0005, far beyond the tolerance.
        EXPECT_NEAR (buffer.getSample (0, 0), (10.0f * step - juce::MathConstants<float>::pi) / juce::MathConstants<float>::pi, 1.0e-5f);
    }
    std::cout.rdbuf (previous);
}

TEST (DrumOscillator, PitchFollowsTheEnvelopeUnlessSwitchedOff)
{
    // A 1000 Hz sine over a linear 0.1 s decay: at full pitch it makes 100
    // cycles; with the pitch falling along the envelope, half as many.
    auto cycles = [] (bool pitchEnvelope)
    {
        std::ostringstream quiet;
        auto* previous = std::cout.rdbuf (quiet.rdbuf());
        int crossings = 0;
        {
            DrumOscillator oscillator (new FMOperator (1.0f, 1.0f, Sine), new FMOperator (1.0f, 0.0f, Sine));
            juce::dsp::ProcessSpec spec { 48000.0, 4800, 1 };
            oscillator.prepare (spec);
            oscillator.setFrequency (1000.0f);
            oscillator.setDecay (0.1f);
            oscillator.setDecayShape (1.0f);
            oscillator.setPitchEnvelope (pitchEnvelope);
            oscillator.noteOn();

            juce::AudioBuffer<float> buffer (1, 4800);
            juce::dsp::AudioBlock<float> block (buffer);
            oscillator.process (juce::dsp::ProcessContextReplacing<float> (block));
            // Starting with samples 1 and 2 leaves out sample 0, where the sine is at zero and
            // rounding could decide its sign.
            for (int i = 2; i < 4800; ++i)
                crossings += (buffer.getSample (0, i - 1) < 0.0f) != (buffer.getSample (0, i) < 0.0f) ? 1 : 0;
        }
        std::cout.rdbuf (previous);
        // A cycle crosses zero twice; dividing by 2.0 keeps a half cycle.
        return crossings / 2.0;
    };

    EXPECT_NEAR (cycles (false), 100.0, 1.0);
    // A ramp from 1 to 0 averages one half, so 1000 Hz * 0.5 * 0.1 s gives 50 cycles.
    EXPECT_NEAR (cycles (true), 50.0, 1.0);
}
