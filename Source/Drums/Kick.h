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

    // The body, the start and the click, listed after every parameter
    // before them: where the pitch comes to rest in Hz (none while off, the
    // lowest value: the pitch falls with the level), how far above the
    // note's pitch the sweep starts in semitones, and the beater click's
    // level (0 to 1).
    static ParameterHelpers::ParameterList getTimbreParameters();
    std::optional<float> getBody() const;
    float getStart() const;
    float getClick() const;

    // The body's lowest value, and the step above it, read as off; then 30 Hz on.
    static constexpr float bodyOff = 29.0f;

private:
    ParameterHelpers::Values<8> values;
    ParameterHelpers::Values<3> timbre;
    const std::atomic<float>* lowCut = nullptr;
};

// The beater's click: two damped modes, at 3.1 and 4.7 kHz, that ring out
// within 10 ms of the hit. Deterministic (no noise), so a seeded render
// stays the same. Mono, in place; allocates nothing.
class BeaterClick
{
public:
    void prepare (double sampleRate);
    void reset() noexcept { remaining = 0; }

    // A hit at this level (0: none).
    void start (float level) noexcept;

    // Adds the click into numSamples samples, while it sounds.
    void addTo (float* samples, int numSamples) noexcept;

    // Samples from a hit to the click's end.
    int getLength() const noexcept { return length; }

private:
    struct Mode
    {
        float twoRCos = 0.0f, rSquared = 0.0f, gain = 0.0f, first = 0.0f;
        float y1 = 0.0f, y2 = 0.0f;
    };

    std::array<Mode, 2> modes {};
    int length = 0;
    int remaining = 0;
};

// The kick drum's voice: answers MIDI note 36 only. A sine tone that falls in
// pitch with its level (or, with a body set, sweeps from its start down to
// the body in about 50 ms and holds it), phase-modulated by a sine at twice
// its frequency and by noise, with a noise burst on the attack; then a
// driven 24 dB/octave low-pass at 500 Hz, the beater's click (after the
// low-pass, so it stays bright), the level, a compressor and a limiter, then
// (when it is on) a 24 dB/octave low cut, added into the output.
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
    BeaterClick click;
    float clickLevel = 0.0f; // of the next hit, before its velocity
    KickParameters& parameters;
    int octave;
};
