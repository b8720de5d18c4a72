#pragma once

#include "Components/KnobStrip.h"
#include "Components/RollControls.h"

// The global effects strip: a heading and one knob for each of the six
// settings of the chain over the whole mix; to their right, the rolls of the
// whole kit. Message thread only.
class GlobalEffectsComponent : public KnobStrip
{
public:
    GlobalEffectsComponent (TamborixAudioProcessor& processor, juce::AudioProcessorValueTreeState& apvts);
    ~GlobalEffectsComponent() override;

    void resized() override;

    RollControls& getRollControls() noexcept { return rollControls; }

private:
    RollControls rollControls;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlobalEffectsComponent)
};
