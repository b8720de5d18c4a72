#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "Drums/DrumVoiceHelpers.h"
#include "Util/DrumOscillator.h"
#include "Util/ParameterHelpers.h"

// The kick's parameters, read by the kick voice once per rendered block.
class KickParameters
{
public:
    explicit KickParameters (juce::AudioProcessorValueTreeState& parameterTree)
        : tree (parameterTree)
    {
    }

    static ParameterHelpers::ParameterList getParameters();

    float getDecay() const;      // seconds
    float getShape() const;      // amplitude envelope exponent
    float getLevel() const;      // linear gain
    float getDrive() const;      // ladder filter drive
    float getNoiseLevel() const; // phase-noise depth on the tone
    int getNote() const;         // MIDI note whose pitch the kick takes
    float getImpact() const;     // level of the attack noise burst
    float getFMAmount() const;   // ratio-2 phase modulation depth, radians

private:
    juce::AudioProcessorValueTreeState& tree;
};

// The kick drum's voice: answers MIDI note 36 only. A sine tone that falls in
// pitch with its level, phase-modulated by a sine at twice its frequency and
// by noise, with a noise burst on the attack; then a driven 24 dB/octave
// low-pass at 500 Hz, the level, a compressor and a limiter, added into the
// output.
class Kick : public juce::SynthesiserVoice
{
public:
    Kick (KickParameters& parameters, int octave);
    ~Kick() override;

    bool canPlaySound (juce::SynthesiserSound*) override { return true; }
    void startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound*, int pitchWheel) override;
    void stopNote (float velocity, bool allowTailOff) override;
    void pitchWheelMoved (int) override {}
    void controllerMoved (int, int) override {}
    void renderNextBlock (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples) override;
    using juce::SynthesiserVoice::renderNextBlock;

    // Audio thread, from the processor's prepareToPlay. Sizes every buffer
    // for samplesPerBlock and numOutputChannels.
    void prepareToPlay (double sampleRate, int samplesPerBlock, int numOutputChannels);

    // Copies the current kick parameters into the sources and processors.
    void setUpParameters();

    static constexpr int midiNote = 36;

private:
    bool isPrepared = false;
    FMOperator* toneOperator;             // owned by oscillator
    FMOperator* impactOperator;           // owned by oscillator
    FMOperator* noiseModulator = nullptr; // owned by toneOperator
    FMOperator* fmModulator = nullptr;    // owned by toneOperator
    DrumOscillator oscillator;
    juce::AudioBuffer<float> renderBuffer;
    juce::dsp::Gain<float> gain;
    juce::dsp::LadderFilter<float> filter;
    juce::dsp::Limiter<float> limiter;
    juce::dsp::Compressor<float> compressor;
    KickParameters& parameters;
    int octave;
};
