#pragma once

#include "Components/KnobStrip.h"

// The strip of the wood block: its heading, a knob per parameter and its trigger
// button and hit light. Message thread only.
class WoodComponent : public KnobStrip
{
public:
    WoodComponent (TamborixAudioProcessor& processor, juce::AudioProcessorValueTreeState& apvts);
    ~WoodComponent() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WoodComponent)
};
