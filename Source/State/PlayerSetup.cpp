#include "State/PlayerSetup.h"

namespace
{
    // "kickOutput" = "own"; absent for the mix.
    juce::Identifier outputProperty (size_t drum) { return juce::String (PlayerSetup::drumNames[drum]) + "Output"; }
    constexpr const char* ownValue = "own";
} // namespace

void PlayerSetup::writeTo (juce::ValueTree& state) const
{
    for (size_t drum = 0; drum < numDrums; ++drum)
    {
        if (getOutput (drum) == Output::own)
            state.setProperty (outputProperty (drum), ownValue, nullptr);
        else
            state.removeProperty (outputProperty (drum), nullptr);
    }
}

void PlayerSetup::readFrom (const juce::ValueTree& state)
{
    for (size_t drum = 0; drum < numDrums; ++drum)
        setOutput (drum, state.getProperty (outputProperty (drum)).toString() == ownValue ? Output::own : Output::mix);
}

int PlayerSetup::drumIndex (const juce::String& name)
{
    for (size_t drum = 0; drum < numDrums; ++drum)
        if (name == drumNames[drum])
            return (int) drum;
    return -1;
}
