/*
 * Describes the wood block's strip as data for the KnobStrip base: thirteen label and parameter ID
 * pairs, and drum number 3.
 */
#include "Components/WoodComponent.h"

// "Tune" and "Pitch" are two separate parameters, WOOD_NOTE and WOOD_PITCH, so their rows must not
// be merged or swapped. As in the other strips, a label can be reworded freely, while an ID has to
// stay as the parameter spells it.
WoodComponent::WoodComponent (TamborixAudioProcessor& audioProcessor, juce::AudioProcessorValueTreeState& apvts)
    : KnobStrip (audioProcessor, apvts, "Wood", "Wood Block",
                 {
                     { "Tune", "WOOD_NOTE" },
                     { "Level", "WOOD_LEVEL" },
                     { "Decay", "WOOD_DECAY" },
                     { "Shape", "WOOD_SHAPE" },
                     { "Filter Cutoff", "WOOD_CUTOFF" },
                     { "FM M1 Ratio", "WOOD_FM_RATIO_M1" },
                     { "FM M2 Ratio", "WOOD_FM_RATIO_M2" },
                     { "Reverb", "WOOD_REVERB" },
                     { "Reverb Size", "WOOD_REVERB_SIZE" },
                     { "Low Cut", "WOOD_LOW_CUT" },
                     { "Attack", "WOOD_ATTACK" },
                     { "Pitch", "WOOD_PITCH" },
                     { "Body", "WOOD_BODY" },
                 },
                 Drum { 3 })
{
}

WoodComponent::~WoodComponent() = default;
