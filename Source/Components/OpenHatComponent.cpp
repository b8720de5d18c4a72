#include "Components/OpenHatComponent.h"

OpenHatComponent::OpenHatComponent (TamborixAudioProcessor& audioProcessor, juce::AudioProcessorValueTreeState& apvts)
    : KnobStrip (audioProcessor, apvts, "OpenHat", "Open Hat",
                 {
                     { "Level", "OPENHAT_LEVEL" },
                     { "Decay", "OPENHAT_DECAY" },
                     { "Shape", "OPENHAT_SHAPE" },
                     { "Noise", "OPENHAT_NOISE" },
                     { "Drive", "OPENHAT_DRIVE" },
                     { "Delay", "OPENHAT_DELAY" },
                     { "Delay Level", "OPENHAT_DELAY_LEVEL" },
                     { "Delay Feedback", "OPENHAT_DELAY_FEEDBACK" },
                     { "Tone", "OPENHAT_TONE" },
                 },
                 Drum { 5 })
{
}

OpenHatComponent::~OpenHatComponent() = default;
