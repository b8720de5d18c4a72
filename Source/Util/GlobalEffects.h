#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "Util/ParameterHelpers.h"

// The global effects' parameters, read by the chain at the start of every block.
class GlobalEffectsParameters
{
public:
    explicit GlobalEffectsParameters (juce::AudioProcessorValueTreeState& parameterTree) : tree (parameterTree) {}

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
