/*
 * Lists the six global settings for KnobStrip, without a drum number since they belong to no
 * single drum, and adds the roll controls as a child of its own.
 */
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
    , rollControls (audioProcessor)
{
    addAndMakeVisible (rollControls);
}

// The rolls sit level with the drums' trigger buttons, "Roll kit" under theirs.
void GlobalEffectsComponent::resized()
{
    // This override replaces the base class's layout, so that has to be called by name before the
    // extra child is placed.
    KnobStrip::resized();
    rollControls.setBounds (480, 40, 490, 40);
}

GlobalEffectsComponent::~GlobalEffectsComponent() = default;
