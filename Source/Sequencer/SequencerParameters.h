#pragma once

#include "Util/ParameterHelpers.h"

// The sequencer's two parameters, after every other: PATTERN_PLAY (off or
// on; off by default, so an old session plays as it did) and PATTERN (1 to
// 16). They belong to no sound (ParameterHelpers::isSoundParameter): kits,
// A/B and rolls leave them alone.
// Read on the audio thread once per block.
class SequencerParameters
{
public:
    explicit SequencerParameters (juce::AudioProcessorValueTreeState& tree);

    static ParameterHelpers::ParameterList getParameters();

    bool isPlayOn() const noexcept;
    int getPattern() const noexcept; // 0 to 15

    static constexpr const char* playId = "PATTERN_PLAY";
    static constexpr const char* patternId = "PATTERN";

private:
    std::atomic<float>* play;
    std::atomic<float>* pattern;
};
