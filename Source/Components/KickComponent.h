#pragma once

#include "Components/KnobStrip.h"

// The strip of the kick: its heading, a knob per parameter and its trigger
// button and hit light. Message thread only.
class KickComponent : public KnobStrip
{
public:
    KickComponent (TamborixAudioProcessor& processor, juce::AudioProcessorValueTreeState& apvts);
    ~KickComponent() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KickComponent)
};
