/*
 * Describes the hi-hat to KnobStrip as nine caption and parameter ID pairs plus drum number 2. The
 * delay knobs here use the drum's own HIHAT_ parameters, apart from the GLOBAL_ ones of the
 * effects strip.
 */
#include "Components/HiHatComponent.h"

HiHatComponent::HiHatComponent (TamborixAudioProcessor& audioProcessor, juce::AudioProcessorValueTreeState& apvts)
    : KnobStrip (audioProcessor, apvts, "HiHat", "HiHat",
                 {
                     { "Level", "HIHAT_LEVEL" },
                     { "Decay", "HIHAT_DECAY" },
                     { "Shape", "HIHAT_SHAPE" },
                     { "Noise", "HIHAT_NOISE" },
                     { "Drive", "HIHAT_DRIVE" },
                     { "Delay", "HIHAT_DELAY" },
                     { "Delay Level", "HIHAT_DELAY_LEVEL" },
                     { "Delay Feedback", "HIHAT_DELAY_FEEDBACK" },
                     { "Tone", "HIHAT_TONE" },
                 },
                 Drum { 2 })
{
}

HiHatComponent::~HiHatComponent() = default;
