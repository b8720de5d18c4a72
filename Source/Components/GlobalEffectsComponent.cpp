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
    , kitSelector (audioProcessor)
{
    addAndMakeVisible (kitSelector);
}

GlobalEffectsComponent::~GlobalEffectsComponent() = default;

void GlobalEffectsComponent::resized()
{
    KnobStrip::resized();

    // Where the drum strips have their trigger buttons, level with them.
    kitSelector.setBounds (470, 44, 520, 32);
}
