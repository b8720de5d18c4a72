#pragma once

#include "Components/KnobStrip.h"

// The strip of the clap: its heading, a knob per parameter and its trigger button and hit light.
// Message thread only.
class ClapComponent : public KnobStrip
{
public:
    ClapComponent (TamborixAudioProcessor& processor, juce::AudioProcessorValueTreeState& apvts);
    ~ClapComponent() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClapComponent)
};
