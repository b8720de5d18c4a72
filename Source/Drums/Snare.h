#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "Util/ParameterHelpers.h"

// The snare's parameters, read by the snare voice once per rendered block.
class SnareParameters
{
public:
    explicit SnareParameters (juce::AudioProcessorValueTreeState& parameterTree) : tree (parameterTree) {}

    static ParameterHelpers::ParameterList getParameters();

    float getDecay() const;              // seconds
    float getShape() const;              // amplitude envelope exponent
    float getLevel() const;              // linear gain
    float getDrive() const;              // ladder filter drive
    float getNoiseLevel() const;         // phase-noise depth on the tone
    float getReverb() const;             // reverb wet level, 0..1
    float getReverbSize() const;         // reverb room size, 0..1
    float getNoiseGateThreshold() const; // dB
    int getNote() const;                 // MIDI note whose pitch the snare takes
    float getImpact() const;             // length of the attack noise burst, seconds
    float getFMAmount() const;           // ratio-2 phase modulation depth, radians

private:
    juce::AudioProcessorValueTreeState& tree;
};
