#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "Util/ParameterHelpers.h"

// The kick's parameters, read by the kick voice once per rendered block.
class KickParameters
{
public:
    explicit KickParameters (juce::AudioProcessorValueTreeState& parameterTree) : tree (parameterTree) {}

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
