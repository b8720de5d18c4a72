#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

#include "Drums/DrumVoice.h"
#include "Drums/DrumVoiceHelpers.h"
#include "Util/DrumOscillator.h"
#include "Util/Dynamics.h"
#include "Util/Ladder.h"
#include "Util/LowCut.h"
#include "Util/ParameterHelpers.h"

// The kick's parameters, read by the kick voice once per rendered block.
class KickParameters
{
public:
    explicit KickParameters (juce::AudioProcessorValueTreeState& parameterTree);

    static ParameterHelpers::ParameterList getParameters();

    float getDecay() const;      // seconds
    float getShape() const;      // amplitude envelope exponent
    float getLevel() const;      // linear gain
    float getDrive() const;      // ladder filter drive
    float getNoiseLevel() const; // phase-noise depth on the tone
    int getNote() const;         // MIDI note whose pitch the kick takes
    float getImpact() const;     // level of the attack noise burst
    float getFMAmount() const;   // ratio-2 phase modulation depth, radians

    // The low cut, listed after every other parameter (it came later):
    // its frequency in Hz, or none while it is off.
    static ParameterHelpers::ParameterList getLaterParameters();
    std::optional<float> getLowCut() const;

    static constexpr float lowCutOff = LowCut::offValue;

private:
    ParameterHelpers::Values<8> values;
    const std::atomic<float>* lowCut = nullptr;
};

// The kick drum's voice: answers MIDI note 36 only. A sine tone that falls in
// pitch with its level, phase-modulated by a sine at twice its frequency and
// by noise, with a noise burst on the attack; then a driven 24 dB/octave
// low-pass at 500 Hz, the level, a compressor and a limiter, then (when it
// is on) a 24 dB/octave low cut, added into the output.
class Kick : public DrumVoice
{
public:
    Kick (KickParameters& parameters, int octave);
    ~Kick() override;

    void setUpParameters() override;

    static constexpr int midiNote = 36;

private:
    void prepareStages (const juce::dsp::ProcessSpec& spec) override;
    void resetStages() override;
    void startDrum (float velocity) override;
    void releaseDrum() override;
    juce::int64 drumSilentFrom() const noexcept override;
    size_t renderDrum (const juce::dsp::AudioBlock<float>& block) noexcept override;

    FMOperator* toneOperator;             // owned by oscillator
    FMOperator* impactOperator;           // owned by oscillator
    FMOperator* noiseModulator = nullptr; // owned by toneOperator
    FMOperator* fmModulator = nullptr;    // owned by toneOperator
    DrumOscillator oscillator;
    juce::dsp::Gain<float> gain;
    Ladder filter;
    Dynamics::Limiter limiter;
    Dynamics::Compressor compressor;
    LowCut lowCut;
    KickParameters& parameters;
    int octave;
};
