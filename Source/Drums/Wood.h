#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "Drums/DrumVoice.h"
#include "Drums/DrumVoiceHelpers.h"
#include "Util/FM/FMOperator.h"
#include "Util/Ladder.h"
#include "Util/LowCut.h"
#include "Util/ParameterHelpers.h"
#include "Util/Room.h"

// The wood block's parameters, read by the wood-block voice once per rendered block.
class WoodParameters
{
public:
    explicit WoodParameters (juce::AudioProcessorValueTreeState& parameterTree);

    static ParameterHelpers::ParameterList getParameters();

    float getDecay() const;      // envelope decay, seconds
    float getShape() const;      // exponent applied to the envelope
    float getLevel() const;      // linear gain
    float getCutoff() const;     // low-pass cutoff, Hz
    float getRatioM1() const;    // first modulator's frequency multiple
    float getRatioM2() const;    // second modulator's frequency multiple
    float getReverb() const;     // reverb wet level, 0..1
    float getReverbSize() const; // reverb room size, 0..1
    int getNote() const;         // MIDI note whose pitch the wood block takes

    // Seconds the room rings on after the hit ends (any thread).
    double getRingSeconds() const;

    // The low cut, listed after every other parameter (it came later):
    // its frequency in Hz, or none while it is off.
    static ParameterHelpers::ParameterList getLaterParameters();
    std::optional<float> getLowCut() const;

    // The attack, the pitch and the body, listed after every parameter
    // before them: the envelope's attack in seconds (0.5 to 100 ms), the
    // tone's lift above its note in semitones (0 to 30), and the lower
    // partial's level (0 to 1).
    static ParameterHelpers::ParameterList getTimbreParameters();
    float getAttack() const;
    float getPitch() const;
    float getBody() const;

private:
    ParameterHelpers::Values<9> values;
    ParameterHelpers::Values<3> timbre;
    const std::atomic<float>* lowCut = nullptr;
};

// The wood block's voice: answers MIDI note 43 only. Two sine carriers at half
// and twice the note's pitch (lifted by its pitch setting), each
// phase-modulated by its own sine, the lower at the body's level, under an
// attack-decay envelope raised to a power; then a 24 dB/octave low-pass,
// when it is on a 24 dB/octave low cut (each hit's first half-cycle, the
// largest, leaves an offset from zero that the cut takes out), a reverb
// (stereo, or mono on a one-channel output) and the level, added into the
// output. Velocity has no effect. A stop (its note-off, or another drum's
// note) releases the envelope over 0.1 s from the level it has reached; the
// voice sleeps once its envelope has ended and its reverb has died away.
class Wood : public DrumVoice
{
public:
    Wood (WoodParameters& parameters, int octave);
    ~Wood() override;

    void setUpParameters() override;

    static constexpr int midiNote = 43;

private:
    void prepareStages (const juce::dsp::ProcessSpec& spec) override;
    void resetStages() override;
    void startDrum (float velocity) override;
    void releaseDrum() override;
    juce::int64 drumSilentFrom() const noexcept override;
    size_t renderDrum (const juce::dsp::AudioBlock<float>& block) noexcept override;

    FMOperator* carrier1 = nullptr;   // owned
    FMOperator* carrier2 = nullptr;   // owned
    FMOperator* modulator1 = nullptr; // owned by carrier1
    FMOperator* modulator2 = nullptr; // owned by carrier2
    juce::ADSR envelope;
    juce::ADSR::Parameters envelopeParameters;
    bool released = false; // stopped since the last hit: the envelope releases, or has ended
    juce::int64 samplesSinceHit = 0;
    juce::int64 envelopeZeroFrom = 0; // where the trailing run of 0s began (idle, or held at sustain 0); -1 while it sounds
    juce::dsp::Gain<float> gain;
    Ladder filter;
    LowCut lowCut;
    Room reverb;
    juce::Reverb::Parameters reverbParameters;
    WoodParameters& parameters;
    int octave;
    float frequency = 0.0f; // Hz, fixed at note start
    float hitLevel = 1.0f;  // the last hit's level from its velocity (1 while the velocity amount is 0)
    double sampleRate = 0.0;

    JUCE_DECLARE_NON_COPYABLE (Wood)
};
