/*
 * Supplies the cymbal's five caption and parameter ID pairs to KnobStrip, along with drum number
 * 7; what the strip does beyond this table comes from that base class.
 */
#include "Components/CymbalComponent.h"

CymbalComponent::CymbalComponent (TamborixAudioProcessor& audioProcessor, juce::AudioProcessorValueTreeState& apvts)
    : KnobStrip (audioProcessor, apvts, "Cymbal", "Cymbal",
                 {
                     { "Level", "CYMBAL_LEVEL" },
                     { "Partials", "CYMBAL_PARTIALS" },
                     { "Tune", "CYMBAL_TUNE" },
                     { "Decay", "CYMBAL_DECAY" },
                     { "Tone", "CYMBAL_TONE" },
                 },
                 Drum { 7 })
{
}

CymbalComponent::~CymbalComponent() = default;
