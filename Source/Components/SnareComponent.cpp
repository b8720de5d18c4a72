/*
 * Hands the KnobStrip base everything that makes it the snare's strip: two names, a table of knobs
 * and the drum's number, 1; nothing else is set up here.
 */
#include "Components/SnareComponent.h"

// Each row pairs a knob's label with its parameter's ID. The labels are free text and may differ
// from the ID ("Tune" goes with SNARE_NOTE), but an ID must match the parameter's own spelling
// exactly.
SnareComponent::SnareComponent (TamborixAudioProcessor& audioProcessor, juce::AudioProcessorValueTreeState& apvts)
    : KnobStrip (audioProcessor, apvts, "Snare", "Snare Drum",
                 {
                     { "Tune", "SNARE_NOTE" },
                     { "Level", "SNARE_LEVEL" },
                     { "Decay", "SNARE_DECAY" },
                     { "Shape", "SNARE_SHAPE" },
                     { "Drive", "SNARE_DRIVE" },
                     { "Impact", "SNARE_IMPACT" },
                     { "Noise", "SNARE_NOISE" },
                     { "FM", "SNARE_FM" },
                     { "Verb", "SNARE_REVERB" },
                     { "Verb Size", "SNARE_REVERB_SIZE" },
                     { "Gate", "SNARE_GATE_THRESHOLD" },
                     { "Tone", "SNARE_TONE" },
                 },
                 Drum { 1 })
{
}

SnareComponent::~SnareComponent() = default;
