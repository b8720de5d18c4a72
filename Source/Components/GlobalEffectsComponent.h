#pragma once

#include "Components/KnobStrip.h"

// The global effects strip: a heading and one knob for each of the six
// settings of the chain over the whole mix. Message thread only.
class GlobalEffectsComponent : public KnobStrip
{
public:
    GlobalEffectsComponent (TamborixAudioProcessor& processor, juce::AudioProcessorValueTreeState& apvts);
    ~GlobalEffectsComponent() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlobalEffectsComponent)
};
