#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "Drums/DrumVoiceHelpers.h"
#include "Util/FM/FMOperator.h"
#include "Util/ParameterHelpers.h"

// The wood block's parameters, read by the wood-block voice once per rendered block.
class WoodParameters
{
public:
    explicit WoodParameters (juce::AudioProcessorValueTreeState& parameterTree)
        : tree (parameterTree)
    {
    }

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

private:
    juce::AudioProcessorValueTreeState& tree;
};

// The wood block's voice: answers MIDI note 43 only. Two sine carriers at half
// and twice the note's pitch, each phase-modulated by its own sine, under an
// attack-decay envelope raised to a power; then a 24 dB/octave low-pass, a
// reverb (stereo, or mono on a one-channel output) and the level, added into
// the output. Velocity has no effect. Once started the voice stays active;
// a stop only releases the envelope.
class Wood : public juce::SynthesiserVoice
{
public:
    Wood (WoodParameters& parameters, int octave);
    ~Wood() override;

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

    // Copies the current wood-block parameters into the envelope, operators
    // and processors.
    void setUpParameters();

    static constexpr int midiNote = 43;

private:
    bool isPrepared = false;
    FMOperator* carrier1 = nullptr;   // owned
    FMOperator* carrier2 = nullptr;   // owned
    FMOperator* modulator1 = nullptr; // owned by carrier1
    FMOperator* modulator2 = nullptr; // owned by carrier2
    juce::ADSR envelope;
    juce::ADSR::Parameters envelopeParameters;
    juce::AudioBuffer<float> renderBuffer;
    juce::dsp::Gain<float> gain;
    juce::dsp::LadderFilter<float> filter;
    juce::Reverb reverb;
    juce::Reverb::Parameters reverbParameters;
    WoodParameters& parameters;
    int octave;
    float frequency = 0.0f; // Hz, fixed at note start

    JUCE_DECLARE_NON_COPYABLE (Wood)
};
