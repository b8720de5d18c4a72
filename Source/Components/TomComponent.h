#pragma once

#include "Components/KnobStrip.h"

// The strip of the three toms: its heading, a knob per parameter and a trigger button for each tom and their hit light.
// Message thread only.
class TomComponent : public KnobStrip
{
public:
    TomComponent (TamborixAudioProcessor& processor, juce::AudioProcessorValueTreeState& apvts);
    ~TomComponent() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TomComponent)
};
