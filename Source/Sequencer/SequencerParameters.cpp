#include "Sequencer/SequencerParameters.h"

SequencerParameters::SequencerParameters (juce::AudioProcessorValueTreeState& tree)
    : play (tree.getRawParameterValue (playId))
    , pattern (tree.getRawParameterValue (patternId))
{
    jassert (play != nullptr && pattern != nullptr);
}

ParameterHelpers::ParameterList SequencerParameters::getParameters()
{
    ParameterHelpers::ParameterList list;
    list.push_back (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { playId, 1 }, "Pattern Play", false));
    list.push_back (std::make_unique<juce::AudioParameterInt> (juce::ParameterID { patternId, 1 }, "Pattern", 1, 16, 1));
    return list;
}

bool SequencerParameters::isPlayOn() const noexcept { return play->load (std::memory_order_relaxed) >= 0.5f; }

int SequencerParameters::getPattern() const noexcept
{
    const auto value = pattern->load (std::memory_order_relaxed);
    return std::isfinite (value) ? juce::jlimit (0, 15, (int) std::lround (value) - 1) : 0;
}
