#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "Drums/DrumVoice.h"
#include "Drums/DrumVoiceHelpers.h"
#include "Util/Delay.h"
#include "Util/DrumOscillator.h"
#include "Util/Dynamics.h"
#include "Util/GlobalEffects.h"
#include "Util/Ladder.h"
#include "Util/ParameterHelpers.h"

// The hi-hat's parameters, read by the hi-hat voice once per rendered block.
class HiHatParameters
{
public:
    explicit HiHatParameters (juce::AudioProcessorValueTreeState& parameterTree);

    static ParameterHelpers::ParameterList getParameters();

    float getDecay() const;       // seconds
    float getLevel() const;       // linear gain
    float getShape() const;       // amplitude envelope exponent
    float getDrive() const;       // ladder filter drive
    float getNoiseLevel() const;  // noise level, 0..1
    float getDelay() const;       // echo time, seconds
    float getDelayLevel() const;  // echo level, 0..1
    int getDelayFeedback() const; // echo stages, 0..10

    // Seconds the echo sounds on after the hit ends (any thread).
    double getRingSeconds() const;

    // The tone, listed after every parameter before it: 0 (dark) to 1 (the
    // hi-hat as bright as it always was).
    static ParameterHelpers::ParameterList getTimbreParameters();
    float getTone() const;

protected:
    // A group of the hi-hat's kind under IDs of its own (the open hat's).
    HiHatParameters (juce::AudioProcessorValueTreeState& parameterTree, const ParameterHelpers::Row (&rows)[8], const ParameterHelpers::Row (&timbreRows)[1]);

private:
    ParameterHelpers::Values<8> values;
    ParameterHelpers::Values<1> timbre;
};

// The hi-hat's voice: answers MIDI note 42 only. White noise under a decaying
// envelope, through a driven 24 dB/octave high-pass at 500 Hz, below full
// tone a 12 dB/octave low-pass that darkens it, its own echo, the level and
// a limiter, added into the output. The echoes ring on under
// the next hit. Its pitch is fixed; noise has none to hear.
class HiHat : public DrumVoice
{
public:
    // globalEffects is accepted and not kept: the hi-hat's echo is its own.
    // note: the key it answers when none is set (the open hat's is 46); its
    // noise is the hi-hat's whatever the key.
    HiHat (GlobalEffects& globalEffects, HiHatParameters& parameters, int octave, int note = midiNote);
    ~HiHat() override;

    void setUpParameters() override;

    static constexpr int midiNote = 42;

private:
    void prepareStages (const juce::dsp::ProcessSpec& spec) override;
    void resetStages() override;
    void startDrum (float velocity) override;
    void releaseDrum() override;
    juce::int64 drumSilentFrom() const noexcept override;
    size_t renderDrum (const juce::dsp::AudioBlock<float>& block) noexcept override;

    FMOperator* toneOperator;   // owned by oscillator
    FMOperator* impactOperator; // owned by oscillator; silent
    DrumOscillator oscillator;
    juce::dsp::Gain<float> gain;
    Ladder filter;
    Dynamics::Limiter limiter;
    Delay delay;
    juce::dsp::StateVariableTPTFilter<float> toneFilter;
    float toneDry = 1.0f; // how much of the undarkened hat the tone keeps; 1: the filter is not run
    HiHatParameters& parameters;
    int octave;
    float sampleRate = 0.0f; // of the last prepareToPlay; turns the echo time into samples
};
