#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "Util/ParameterHelpers.h"

// The wood block's parameters, read by the wood-block voice once per rendered block.
class WoodParameters
{
public:
    explicit WoodParameters (juce::AudioProcessorValueTreeState& parameterTree) : tree (parameterTree) {}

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
