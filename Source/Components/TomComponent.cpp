/*
 * Describes the strip of the toms as data for the KnobStrip base: one table of six label and
 * parameter ID pairs serves all the toms together, under drum number 6.
 */
#include "Components/TomComponent.h"

TomComponent::TomComponent (TamborixAudioProcessor& audioProcessor, juce::AudioProcessorValueTreeState& apvts)
    : KnobStrip (audioProcessor, apvts, "Toms", "Toms",
                 {
                     { "Level", "TOM_LEVEL" },
                     { "Pitch", "TOM_PITCH" },
                     { "Spread", "TOM_SPREAD" },
                     { "Decay", "TOM_DECAY" },
                     { "Bend", "TOM_BEND" },
                     { "Noise", "TOM_NOISE" },
                 },
                 Drum { 6 })
{
}

TomComponent::~TomComponent() = default;
