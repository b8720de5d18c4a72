#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "Util/ParameterHelpers.h"

// The hi-hat's parameters, read by the hi-hat voice once per rendered block.
class HiHatParameters
{
public:
    explicit HiHatParameters (juce::AudioProcessorValueTreeState& parameterTree) : tree (parameterTree) {}

    static ParameterHelpers::ParameterList getParameters();

    float getDecay() const;      // seconds
    float getLevel() const;      // linear gain
    float getShape() const;      // amplitude envelope exponent
    float getDrive() const;      // ladder filter drive
    float getNoiseLevel() const; // noise level, 0..1
    float getDelay() const;      // echo time, seconds
    float getDelayLevel() const; // echo level, 0..1
    int getDelayFeedback() const; // echo stages, 0..10

private:
    juce::AudioProcessorValueTreeState& tree;
};
