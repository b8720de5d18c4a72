#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "Drums/DrumVoice.h"
#include "Drums/DrumVoiceHelpers.h"
#include "Util/Dynamics.h"
#include "Util/FM/FMSignal.h"
#include "Util/ParameterHelpers.h"

// The toms' parameters, shared by the three toms and read by each voice once
// per rendered block.
class TomParameters
{
public:
    explicit TomParameters (juce::AudioProcessorValueTreeState& parameterTree);

    static ParameterHelpers::ParameterList getParameters();

    float getLevel() const;  // linear gain
    float getPitch() const;  // the mid tom's pitch, Hz
    float getSpread() const; // how many times higher the high tom is than the mid, and the mid than the low
    float getDecay() const;  // seconds the mid tom takes to fall 60 dB
    float getBend() const;   // how far above its pitch a hit starts, 0..1 (1: an octave)
    float getNoise() const;  // the stick's noise, 0..1

private:
    ParameterHelpers::Values<6> values;
};

// One of the three toms, each a voice of its own on its own key (General
// MIDI's low, low-mid and high tom), so a fill lets each ring on: a sine
// that starts up to an octave above its pitch and falls to it (a time
// constant of 25 ms), under a decay to -60 dB in its time, with a little of
// the stick's noise (its own 8 ms decay, darkened), then the level and a
// limiter. The low tom rings 1.55 times as long as the mid, the high 0.77.
class Tom : public DrumVoice
{
public:
    enum class Register
    {
        low,
        mid,
        high
    };

    Tom (TomParameters& parameters, Register which);
    ~Tom() override;

    void setUpParameters() override;

    static constexpr std::array<int, 3> midiNotes { 45, 47, 50 };

    // The register's pitch and decay for a mid pitch, spread and decay.
    static float pitchOf (Register which, float pitch, float spread) noexcept;
    static float decayOf (Register which, float decay) noexcept;

private:
    void prepareStages (const juce::dsp::ProcessSpec& spec) override;
    void resetStages() override;
    void startDrum (float velocity) override;
    void releaseDrum() override {}
    juce::int64 drumSilentFrom() const noexcept override { return silentFrom; }
    size_t renderDrum (const juce::dsp::AudioBlock<float>& block) noexcept override;

    TomParameters& parameters;
    const Register which;
    FMSignal noise;
    juce::dsp::Gain<float> gain;
    Dynamics::Limiter limiter;
    double sampleRate = 48000.0;

    // The hit, fixed at its start.
    double phase = 0.0, pitch = 100.0, bend = 0.0, decay = 0.13;
    float noiseLevel = 0.0f, velocityGain = 1.0f, dark = 0.0f;
    double pitchFall = 1.0, levelFall = 1.0, noiseFall = 1.0, bendNow = 0.0, levelNow = 1.0, noiseNow = 1.0;
    DrumVoiceHelpers::TakeOver takeOver;
    juce::int64 position = 0, silentFrom = 0;
};
