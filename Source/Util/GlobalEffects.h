#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include "Util/Delay.h"
#include "Util/ParameterHelpers.h"
#include "Util/Saturator.h"

// The global effects' parameters, read by the chain at the start of every block.
class GlobalEffectsParameters
{
public:
    explicit GlobalEffectsParameters (juce::AudioProcessorValueTreeState& parameterTree)
        : tree (parameterTree)
    {
    }

    static ParameterHelpers::ParameterList getParameters();

    float getDelay() const;           // echo time, seconds
    float getDelayLevel() const;      // echo level, 0..1
    float getDelayFeedback() const;   // echo stages, a whole number 0..10 handed back as float
    float getCutoff() const;          // low-pass cutoff, Hz
    float getResonance() const;       // low-pass resonance, 0..1
    float getSaturationLevel() const; // saturator wet proportion, 0..1

private:
    juce::AudioProcessorValueTreeState& tree;
};

// The master chain over the sum of the drums: echo, 24 dB/octave ladder
// low-pass, tanh saturation, in place. Its six settings are read from the
// parameters at the start of every block.
class GlobalEffects
{
public:
    explicit GlobalEffects (GlobalEffectsParameters& parameters);

    // A prepare with the sample rate, maximum block size and channel count of
    // the last one keeps the chain running as it is (its echoes and filter
    // state carry on); a prepare that changes any of the three prepares every
    // stage again for the new values.
    void prepare (juce::dsp::ProcessSpec& spec);

    void setUpParameters();

    // In place; the block must fit the last prepared spec. Audio thread:
    // allocates nothing.
    template <typename ProcessContext>
    void process (const ProcessContext& context) noexcept
    {
        jassert (isPrepared);
        setUpParameters();
        delay.process (context);
        filter.process (context);
        saturator.process (context);
    }

private:
    bool isPrepared = false;
    GlobalEffectsParameters& parameters;
    int sampleRate = 0;
    juce::dsp::ProcessSpec preparedSpec {};
    Delay delay;
    juce::dsp::LadderFilter<float> filter;
    Saturator saturator;
};
