#pragma once

#include "Components/KnobStrip.h"

// The strip of the hi-hat: its heading, a knob per parameter and its trigger
// button and hit light. Message thread only.
class HiHatComponent : public KnobStrip
{
public:
    HiHatComponent (TamborixAudioProcessor& processor, juce::AudioProcessorValueTreeState& apvts);
    ~HiHatComponent() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HiHatComponent)
};
