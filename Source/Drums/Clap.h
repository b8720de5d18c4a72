#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "Drums/DrumVoice.h"
#include "Drums/DrumVoiceHelpers.h"
#include "Util/Dynamics.h"
#include "Util/FM/FMSignal.h"
#include "Util/ParameterHelpers.h"
#include "Util/Room.h"

// The clap's parameters, read by its voice once per rendered block.
class ClapParameters
{
public:
    explicit ClapParameters (juce::AudioProcessorValueTreeState& parameterTree);

    static ParameterHelpers::ParameterList getParameters();

    float getLevel() const;  // linear gain
    int getBursts() const;   // the hands' bursts, 1 to 6, the last leading into the tail
    float getSpread() const; // seconds from one burst to the next
    float getBand() const;   // the band-pass's centre, Hz
    float getTail() const;   // seconds the tail takes to fall 60 dB
    float getRoom() const;   // the room's share, 0..1

    // How long the room rings on after the clap.
    double getRingSeconds() const;

    static constexpr float roomSize = 0.35f;

private:
    ParameterHelpers::Values<6> values;
};

// The clap's voice: white noise through a band-pass (Q 2) near 1 kHz,
// struck by an envelope of a few bursts a spread apart (each rising in
// 0.2 ms and falling in a quarter of the spread), the last one leading into
// a tail; then a room, the level and a limiter. Its note is General MIDI's
// hand clap.
class Clap : public DrumVoice
{
public:
    explicit Clap (ClapParameters& parameters);
    ~Clap() override;

    void setUpParameters() override;

    static constexpr int midiNote = 39;
    static constexpr int maxBursts = 6;
    static constexpr double attackSeconds = 0.0002;

private:
    void prepareStages (const juce::dsp::ProcessSpec& spec) override;
    void resetStages() override;
    void startDrum (float velocity) override;
    void releaseDrum() override {}
    juce::int64 drumSilentFrom() const noexcept override { return silentFrom; }
    size_t renderDrum (const juce::dsp::AudioBlock<float>& block) noexcept override;

    ClapParameters& parameters;
    FMSignal noise;
    juce::dsp::StateVariableTPTFilter<float> band;
    Room reverb;
    Room::Parameters reverbParameters;
    juce::dsp::Gain<float> gain;
    Dynamics::Limiter limiter;
    double sampleRate = 48000.0;

    // The hit's envelope, fixed at its start and run a sample at a time:
    // the bursts that have risen fall together (by burstFall a sample), the
    // last one as the tail (by tailFall); the one rising adds its ramp.
    int bursts = 4;
    juce::int64 spreadSamples = 480, attackSamples = 10;
    double burstFall = 1.0, tailFall = 1.0, falling = 0.0, tailing = 0.0;
    float velocityGain = 1.0f;
    juce::int64 position = 0, silentFrom = 0;

    double envelopeNow() const noexcept;
    DrumVoiceHelpers::TakeOver takeOver;
};
