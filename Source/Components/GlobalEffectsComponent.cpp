#include "Components/GlobalEffectsComponent.h"

GlobalEffectsComponent::GlobalEffectsComponent (TamborixAudioProcessor& audioProcessor, juce::AudioProcessorValueTreeState& apvts)
    : KnobStrip (audioProcessor, apvts, "Global Effects", "Global Effects",
                 {
                     { "Delay", "GLOBAL_DELAY" },
                     { "Delay Level", "GLOBAL_DELAY_LEVEL" },
                     { "Delay Feedback", "GLOBAL_DELAY_FEEDBACK" },
                     { "Cutoff", "GLOBAL_CUTOFF" },
                     { "Resonance", "GLOBAL_RES" },
                     { "Saturation", "GLOBAL_SATURATION_LEVEL" },
                 })
{
}

GlobalEffectsComponent::~GlobalEffectsComponent() = default;
