#pragma once

#include "Components/KnobStrip.h"

// The strip of the cymbal: its heading, a knob per parameter and its trigger button and hit light.
// Message thread only.
class CymbalComponent : public KnobStrip
{
public:
    CymbalComponent (TamborixAudioProcessor& processor, juce::AudioProcessorValueTreeState& apvts);
    ~CymbalComponent() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CymbalComponent)
};
