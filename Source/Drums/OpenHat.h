#pragma once

#include "Drums/HiHat.h"

// The open hat's parameters: the hi-hat's kind under its own IDs and
// defaults (a longer, fuller ring, a touch darker).
class OpenHatParameters : public HiHatParameters
{
public:
    explicit OpenHatParameters (juce::AudioProcessorValueTreeState& parameterTree);

    static ParameterHelpers::ParameterList getParameters(); // the tone among them, last
};

// The open hat's voice: the hi-hat's chain with the open hat's settings, on
// General MIDI's open hi-hat; a hit of a drum of its choke group fades it
// (DrumVoice::choke).
class OpenHat : public HiHat
{
public:
    OpenHat (GlobalEffects& globalEffects, OpenHatParameters& parameters, int octave);

    static constexpr int midiNote = 46;
};
