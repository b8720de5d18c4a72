#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "DSP/BandLimitedSquare.h"
#include "Drums/DrumVoice.h"
#include "Drums/DrumVoiceHelpers.h"
#include "Util/ParameterHelpers.h"

// The cymbal's parameters, read by its voice once per rendered block.
class CymbalParameters
{
public:
    explicit CymbalParameters (juce::AudioProcessorValueTreeState& parameterTree);

    static ParameterHelpers::ParameterList getParameters();

    float getLevel() const;  // linear gain
    int getPartials() const; // 2 (a cowbell) to 6 (a cymbal)
    float getTune() const;   // the partials' frequencies times this
    float getDecay() const;  // seconds to fall 60 dB
    float getTone() const;   // the cymbal's bands: 0 the lower (3.4 kHz) only, 1 the upper (7.1 kHz)

private:
    ParameterHelpers::Values<5> values;
};

// The cymbal's voice: band-limited square waves at the classic metal's
// frequencies (800, 540, 522.7, 369.6, 304.4 and 205.3 Hz, times the tune),
// as many as its partials. At two it is a cowbell, 540 and 800 Hz through a
// narrow band-pass between them; at six a cymbal, through band-passes near
// 3.4 and 7.1 kHz and a high-pass at 2 kHz; between, a blend of the two. A
// decay to -60 dB in its time and the level. No limiter: a compressor's
// gain, moving with the partials' beats (540 and 522.7 Hz beat at 17 Hz),
// would set sidebands beside every partial; the squares' sum, divided by
// their number, stays under 1.2.
class Cymbal : public DrumVoice
{
public:
    explicit Cymbal (CymbalParameters& parameters);
    ~Cymbal() override;

    void setUpParameters() override;

    static constexpr int midiNote = 49;
    static constexpr int maxPartials = 6;
    static constexpr std::array<double, maxPartials> partialHz { 800.0, 540.0, 522.7, 369.6, 304.4, 205.3 };

private:
    void prepareStages (const juce::dsp::ProcessSpec& spec) override;
    void resetStages() override;
    void startDrum (float velocity) override;
    void releaseDrum() override {}
    juce::int64 drumSilentFrom() const noexcept override { return silentFrom; }
    size_t renderDrum (const juce::dsp::AudioBlock<float>& block) noexcept override;

    CymbalParameters& parameters;
    std::array<BandLimitedSquare, maxPartials> squares;
    juce::dsp::StateVariableTPTFilter<float> bell, lowBand, highBand, highPass;
    juce::dsp::Gain<float> gain;
    double sampleRate = 48000.0;

    // The hit, fixed at its start.
    int partials = maxPartials;
    float bellShare = 0.0f, upperShare = 0.5f, velocityGain = 1.0f;
    double levelNow = 1.0, levelFall = 1.0;
    DrumVoiceHelpers::TakeOver takeOver;
    juce::int64 position = 0, silentFrom = 0;
};
