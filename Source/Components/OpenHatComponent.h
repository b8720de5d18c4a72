#pragma once

#include "Components/KnobStrip.h"

// The strip of the open hat: its heading, a knob per parameter and its trigger button and hit light.
// Message thread only.
class OpenHatComponent : public KnobStrip
{
public:
    OpenHatComponent (TamborixAudioProcessor& processor, juce::AudioProcessorValueTreeState& apvts);
    ~OpenHatComponent() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OpenHatComponent)
};
