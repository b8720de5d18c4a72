#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "Drums/DrumVoice.h"
#include "Drums/DrumVoiceHelpers.h"
#include "Util/DrumOscillator.h"
#include "Util/Dynamics.h"
#include "Util/GlobalEffects.h"
#include "Util/Ladder.h"
#include "Util/ParameterHelpers.h"
#include "Util/Room.h"

// The snare's parameters, read by the snare voice once per rendered block.
class SnareParameters
{
public:
    explicit SnareParameters (juce::AudioProcessorValueTreeState& parameterTree);

    static ParameterHelpers::ParameterList getParameters();

    float getDecay() const;              // seconds
    float getShape() const;              // amplitude envelope exponent
    float getLevel() const;              // linear gain
    float getDrive() const;              // ladder filter drive
    float getNoiseLevel() const;         // phase-noise depth on the tone
    float getReverb() const;             // reverb wet level, 0..1
    float getReverbSize() const;         // reverb room size, 0..1
    float getNoiseGateThreshold() const; // dB
    int getNote() const;                 // MIDI note whose pitch the snare takes
    float getImpact() const;             // length of the attack noise burst, seconds
    float getFMAmount() const;           // ratio-2 phase modulation depth, radians

    // Seconds the room rings on after the hit ends (any thread).
    double getRingSeconds() const;

    // The tone, listed after every parameter before it: 0 (the snare as it
    // always was) to 1, the band of its wires' noise from 2 to 8 kHz.
    static ParameterHelpers::ParameterList getTimbreParameters();
    float getTone() const;

private:
    ParameterHelpers::Values<11> values;
    ParameterHelpers::Values<1> timbre;
};

// The snare drum's voice: answers MIDI note 38 only. A sine tone that falls in
// pitch with its level, phase-modulated by a sine at twice its frequency and
// by noise, with a quiet noise burst on the attack; with a tone set, the
// wires: the burst's noise under the tone's envelope through a band-pass
// between 2 and 8 kHz. Then a driven 12 dB/octave high-pass at 150 Hz, a
// compressor, a noise gate, its own reverb, the level and a limiter, added
// into the output. The reverb tail rings on under the next hit.
class Snare : public DrumVoice
{
public:
    // globalEffects is accepted and not kept: the snare never touches it.
    Snare (GlobalEffects& globalEffects, SnareParameters& parameters, int octave);
    ~Snare() override;

    void setUpParameters() override;

    static constexpr int midiNote = 38;

private:
    void prepareStages (const juce::dsp::ProcessSpec& spec) override;
    void resetStages() override;
    void startDrum (float velocity) override;
    void releaseDrum() override;
    juce::int64 drumSilentFrom() const noexcept override;
    size_t renderDrum (const juce::dsp::AudioBlock<float>& block) noexcept override;

    FMOperator* toneOperator;             // owned by oscillator
    FMOperator* impactOperator;           // owned by oscillator; its level stays 0.1
    FMOperator* noiseModulator = nullptr; // owned by toneOperator
    FMOperator* fmModulator = nullptr;    // owned by toneOperator
    DrumOscillator oscillator;
    juce::dsp::Gain<float> gain;
    Ladder filter;
    Dynamics::Limiter limiter;
    Dynamics::Compressor compressor;
    Dynamics::Gate noiseGate;
    Room reverb;
    juce::Reverb::Parameters reverbParameters;
    juce::dsp::StateVariableTPTFilter<float> wireBand;
    std::vector<float> wires; // the wires' noise of one stretch, sized in prepare
    float wireLevel = 0.0f;   // 0 while the tone is at 0: no wires at all
    int octave;
    juce::dsp::ProcessSpec spec {};
    SnareParameters& parameters;
};
