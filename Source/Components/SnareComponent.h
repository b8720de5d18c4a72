#pragma once

#include "Components/KnobStrip.h"

// The strip of the snare: its heading, a knob per parameter and its trigger
// button and hit light. Message thread only.
class SnareComponent : public KnobStrip
{
public:
    SnareComponent (TamborixAudioProcessor& processor, juce::AudioProcessorValueTreeState& apvts);
    ~SnareComponent() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SnareComponent)
};
