#pragma once

#include "Drums/DrumVoice.h"

#include <juce_gui_basics/juce_gui_basics.h>

// A light that flashes on every hit of one drum, as bright as the hit was
// loud, then fades over about a quarter of a second. It reads the voice's
// hit signal (atomics) when the editor's timer calls refresh, and repaints
// itself only when its level changes. Message thread only.
class HitLight : public juce::Component
{
public:
    explicit HitLight (const DrumVoice::HitSignal& signal);

    // Takes in the hits since the last call, or fades a step (the editor
    // calls it 30 times a second).
    void refresh();

    // 0 (dark) to 1 (a hit at full velocity, just now).
    float getLevel() const noexcept { return level; }

    void paint (juce::Graphics& g) override;

private:
    const DrumVoice::HitSignal& signal;
    juce::uint32 seen;
    float level = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HitLight)
};
