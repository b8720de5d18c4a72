#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "Util/ParameterHelpers.h"

#include <utility>

// How each drum is played and placed, in eight parameters that come after
// every first drum's and the global effects' own, and eight more for the
// later drums after every parameter before them: its place in the stereo field,
// applied at the end of its own chain (after its room, before the mix or its
// own output), then how much a softer hit also changes its sound.
class MixParameters
{
public:
    explicit MixParameters (juce::AudioProcessorValueTreeState& parameterTree);

    static ParameterHelpers::ParameterList getParameters();      // the first four drums'
    static ParameterHelpers::ParameterList getLaterParameters(); // the clap's to the cymbal's

    // The pan of a drum (kick to cymbal: 0 to 7), -1 (left)
    // to 1 (right); its atomic value, which the voice reads while it renders.
    const std::atomic<float>* getPan (size_t drum) const;

    // How much a drum's softer hits are also shorter and darker, 0 to 1
    // (each drum applies it in its own way; 0 leaves velocity to the level
    // alone, as the drums always had it).
    const std::atomic<float>* getVelocityAmount (size_t drum) const;

    // The balance law: the centre leaves both channels at unity, and moving
    // to one side turns the other down in a straight line, to silence at the
    // edge. Left and right gains.
    static std::pair<float, float> panGains (float pan) noexcept
    {
        const auto p = juce::jlimit (-1.0f, 1.0f, pan);
        return { p > 0.0f ? 1.0f - p : 1.0f, p < 0.0f ? 1.0f + p : 1.0f };
    }

private:
    std::array<const std::atomic<float>*, 8> pans {}, velocityAmounts {};
};
