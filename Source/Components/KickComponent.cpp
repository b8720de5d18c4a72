/*
 * Gives KnobStrip the kick's twelve knobs and drum number 0. A caption is free to differ from its
 * parameter, as "Tune" does from KICK_NOTE, so a knob can be renamed on screen while its ID, which
 * finds the parameter, stays unchanged.
 */
#include "Components/KickComponent.h"

KickComponent::KickComponent (TamborixAudioProcessor& audioProcessor, juce::AudioProcessorValueTreeState& apvts)
    : KnobStrip (audioProcessor, apvts, "Kick", "Kick Drum",
                 {
                     { "Tune", "KICK_NOTE" },
                     { "Level", "KICK_LEVEL" },
                     { "Decay", "KICK_DECAY" },
                     { "Shape", "KICK_SHAPE" },
                     { "Impact", "KICK_IMPACT" },
                     { "Noise", "KICK_NOISE" },
                     { "FM", "KICK_FM" },
                     { "Drive", "KICK_DRIVE" },
                     { "Low Cut", "KICK_LOW_CUT" },
                     { "Body", "KICK_BODY" },
                     { "Start", "KICK_START" },
                     { "Click", "KICK_CLICK" },
                 },
                 Drum { 0 })
{
}

KickComponent::~KickComponent() = default;
