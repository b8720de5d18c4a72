#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include "Util/DrumOscillator.h"
#include "Util/Dynamics.h"
#include "Util/Ladder.h"

// Settings the drum voices share: the octave rule, the start of a hit, and
// the stages their chains have in common.
namespace DrumVoiceHelpers
{
    // 1 doubles and -1 halves; beyond that the step is linear (3 gives x6).
    inline float applyOctave (float frequency, int octave) noexcept
    {
        if (octave > 0)
            return static_cast<float> (static_cast<double> (frequency) * (2.0 * octave));
        if (octave < 0)
            return static_cast<float> (static_cast<double> (frequency) / (-2.0 * octave));
        return frequency;
    }

    // The pitch of a MIDI note number in Hz, after the octave step.
    inline float noteFrequency (int midiNote, int octave)
    {
        const auto hz = static_cast<float> (std::abs (juce::MidiMessage::getMidiNoteInHertz (midiNote, 440.0)));
        return applyOctave (hz, octave);
    }

    // A pitch lifted by some semitones; none (0 or less) leaves it exactly
    // as it is.
    inline float lifted (float frequency, float semitones) noexcept
    {
        return semitones > 0.0f ? static_cast<float> (frequency * std::pow (2.0, semitones / 12.0)) : frequency;
    }

    // A new hit on a drum oscillator: its pitch and velocity, then both
    // envelopes from the top.
    inline void startDrum (DrumOscillator& oscillator, float frequency, float velocity)
    {
        oscillator.setFrequency (frequency);
        oscillator.setVelocity (velocity);
        oscillator.noteOn();
    }

    // A drum's chain starts in mono: its source is one signal, and every
    // stage up to its first stereo one (a room) would only repeat channel 0's
    // work on identical copies. Those stages are prepared for one channel
    // ...
    inline juce::dsp::ProcessSpec monoSpec (juce::dsp::ProcessSpec spec) noexcept
    {
        spec.numChannels = 1;
        return spec;
    }

    // ... run on the block's first channel ...
    inline juce::dsp::AudioBlock<float> firstChannel (const juce::dsp::AudioBlock<float>& block) noexcept
    {
        return block.getSubsetChannelBlock (0, juce::jmin<size_t> (1, block.getNumChannels()));
    }

    // ... and copied into the others where the chain turns stereo.
    inline void fanOut (const juce::dsp::AudioBlock<float>& block) noexcept
    {
        for (size_t channel = 1; channel < block.getNumChannels(); ++channel)
            juce::FloatVectorOperations::copy (block.getChannelPointer (channel), block.getChannelPointer (0), static_cast<int> (block.getNumSamples()));
    }

    // The settings the voices' stages share, made in prepareToPlay: a ladder
    // filter at a fixed mode and cutoff with drive 1 and no resonance ...
    inline void prepareFilter (Ladder& filter, const juce::dsp::ProcessSpec& spec, juce::dsp::LadderFilterMode mode, float cutoffHz)
    {
        filter.prepare (spec);
        filter.setEnabled (true);
        filter.setMode (mode);
        filter.setDrive (1.0f);
        filter.setResonance (0.0f);
        filter.setCutoffFrequencyHz (cutoffHz);
    }

    // ... a compressor with 10 ms attack, 25 ms release, 8:1 above -15 dB ...
    inline void prepareCompressor (Dynamics::Compressor& compressor, const juce::dsp::ProcessSpec& spec)
    {
        compressor.prepare (spec);
        compressor.setAttack (10.0f);
        compressor.setRelease (25.0f);
        compressor.setRatio (8.0f);
        compressor.setThreshold (-15.0f);
    }

    // ... a limiter at -2 dB with 25 ms release ...
    inline void prepareLimiter (Dynamics::Limiter& limiter, const juce::dsp::ProcessSpec& spec)
    {
        limiter.prepare (spec);
        limiter.setThreshold (-2.0f);
        limiter.setRelease (25.0f);
    }

    // ... and a room before its parameters take over: size 0.6, damping 0.4,
    // wet 0.3, dry 0.7, width 0.2, not frozen.
    inline juce::Reverb::Parameters initialReverbParameters()
    {
        juce::Reverb::Parameters parameters;
        parameters.roomSize = 0.6f;
        parameters.damping = 0.4f;
        parameters.wetLevel = 0.3f;
        parameters.dryLevel = 0.7f;
        parameters.width = 0.2f;
        parameters.freezeMode = 0.0f;
        return parameters;
    }

    // What a softer hit does to a setting: with the drum's velocity amount
    // at 0, or a hit at full velocity, nothing (exactly 1); with the amount
    // at 1 and the softest hit, 1 - depth, in a straight line between.
    inline float softened (float amount, float velocity, float depth) noexcept
    {
        return 1.0f - amount * depth * (1.0f - juce::jlimit (0.0f, 1.0f, velocity));
    }

    // ln 1000: a level that falls 60 dB in t seconds falls by e every
    // t / sixtyDecibels.
    constexpr double sixtyDecibels = 6.907755278982137;

    // A hit's attack: a straight rise from 0 to 1 over attackSamples, from
    // the hit's first sample.
    inline double rising (juce::int64 position, double attackSamples) noexcept
    {
        return (double) position < attackSamples ? (double) position / attackSamples : 1.0;
    }

    // What a hit on a ringing drum takes over: the level its sound had,
    // fading out over a millisecond under the new attack, so the new hit
    // goes on from where the sound is, with no click. Audio thread.
    class TakeOver
    {
    public:
        // At a hit: whether the drum was still sounding, and its level then
        // (what it took over before goes on fading within it).
        void start (bool ringing, double soundingLevel, double sampleRate) noexcept
        {
            level = ringing ? soundingLevel + level : 0.0;
            fall = std::exp (-1.0 / (0.001 * sampleRate));
        }

        // The level to add at this sample.
        double next() noexcept
        {
            const auto now = level;
            level *= fall;
            return now;
        }

    private:
        double level = 0.0, fall = 1.0;
    };

    // The time in seconds a hit keeps sounding, at most, before its chain:
    // every decay and impact is at most 1 s, and the wood block's attack,
    // decay and release add up to at most 0.7 s.
    constexpr double longestHitSeconds = 1.0;

    // How long JUCE's reverb rings after its input stops, until its lowest
    // frequencies (which its damping spares) have fallen 90 dB: the combs
    // feed back 0.7 + 0.28 x room size per trip round the longest comb
    // (1617 + 23 samples at 44.1 kHz, the same time at every rate). 0 when
    // no wet signal is heard.
    inline double roomRingSeconds (float roomSize, float wetLevel) noexcept
    {
        if (! (wetLevel > 0.0f))
            return 0.0;
        const auto feedback = juce::jlimit (0.7, 0.98, 0.7 + 0.28 * (double) roomSize);
        const auto longestComb = (1617.0 + 23.0) / 44100.0;
        return std::log (std::pow (10.0, -90.0 / 20.0)) / std::log (feedback) * longestComb;
    }
} // namespace DrumVoiceHelpers
