#include "State/PlayerSetup.h"

namespace
{
    // "kickOutput" = "own"; absent for the mix.
    juce::Identifier outputProperty (size_t drum) { return juce::String (PlayerSetup::drumNames[drum]) + "Output"; }
    constexpr const char* ownValue = "own";

    // "kickKey" = "40"; absent for the default key.
    juce::Identifier keyProperty (size_t drum) { return juce::String (PlayerSetup::drumNames[drum]) + "Key"; }

    // A whole number from 0 to 127 written as digits, or nothing.
    std::optional<int> keyFrom (const juce::var& value)
    {
        const auto text = value.toString().trim();
        if (text.isEmpty() || text.length() > 3 || ! text.containsOnly ("0123456789"))
            return {};
        const auto note = text.getIntValue();
        return note <= 127 ? std::optional<int> (note) : std::nullopt;
    }
} // namespace

void PlayerSetup::writeTo (juce::ValueTree& state) const
{
    for (size_t drum = 0; drum < numDrums; ++drum)
    {
        if (getOutput (drum) == Output::own)
            state.setProperty (outputProperty (drum), ownValue, nullptr);
        else
            state.removeProperty (outputProperty (drum), nullptr);

        if (getKey (drum) != tamborixKeys[drum])
            state.setProperty (keyProperty (drum), juce::String (getKey (drum)), nullptr);
        else
            state.removeProperty (keyProperty (drum), nullptr);
    }
}

void PlayerSetup::readFrom (const juce::ValueTree& state)
{
    for (size_t drum = 0; drum < numDrums; ++drum)
    {
        setOutput (drum, state.getProperty (outputProperty (drum)).toString() == ownValue ? Output::own : Output::mix);
        setKey (drum, keyFrom (state.getProperty (keyProperty (drum))).value_or (tamborixKeys[drum]));
    }
}

const std::array<int, PlayerSetup::numDrums>& PlayerSetup::keysOf (KeyMap map) noexcept
{
    return map == KeyMap::generalMidi ? generalMidiKeys : tamborixKeys;
}

std::optional<PlayerSetup::KeyMap> PlayerSetup::mapOf (const std::array<int, numDrums>& keys) noexcept
{
    for (const auto map : { KeyMap::tamborix, KeyMap::generalMidi })
        if (keys == keysOf (map))
            return map;
    return {};
}

void PlayerSetup::useKeyMap (KeyMap map) noexcept
{
    for (size_t drum = 0; drum < numDrums; ++drum)
        setKey (drum, keysOf (map)[drum]);
}

std::optional<PlayerSetup::KeyMap> PlayerSetup::getKeyMap() const noexcept
{
    std::array<int, numDrums> current {};
    for (size_t drum = 0; drum < numDrums; ++drum)
        current[drum] = getKey (drum);
    return mapOf (current);
}

void PlayerSetup::learnFrom (const juce::MidiBuffer& midi) noexcept
{
    auto drum = learningDrum.load (std::memory_order_acquire);
    if (drum < 0)
        return;

    // The raw bytes: a note-on is 0x9n, a key and a velocity above 0.
    for (const auto metadata : midi)
    {
        if (metadata.numBytes >= 3 && (metadata.data[0] & 0xf0) == 0x90 && metadata.data[2] > 0)
        {
            if (learningDrum.compare_exchange_strong (drum, -1, std::memory_order_acq_rel))
                setKey ((size_t) drum, metadata.data[1] & 0x7f);
            return;
        }
    }
}

int PlayerSetup::drumIndex (const juce::String& name)
{
    for (size_t drum = 0; drum < numDrums; ++drum)
        if (name == drumNames[drum])
            return (int) drum;
    return -1;
}
