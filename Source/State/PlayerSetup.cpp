/*
 * Moves the setup between its atomics and text attributes on a state's root, and changes the keys
 * from a map or from incoming MIDI. writeTo and readFrom build attribute names with the same
 * helpers, so a change to one of these changes the saved format in both directions. The parsers
 * give nothing for bad text and leave the fallback to readFrom. Each value is its own atomic, so
 * another thread can see a key map or a restored state half applied.
 */
#include "State/PlayerSetup.h"

namespace
{
    // "kickOutput" = "own"; absent for the mix.
    juce::Identifier outputProperty (size_t drum) { return juce::String (PlayerSetup::drumNames[drum]) + "Output"; }
    constexpr const char* ownValue = "own";

    // "kickKey" = "40", "lowtomKey" = "41", "clapKey" = "none"; a first
    // drum's absent for its default key.
    juce::Identifier keyProperty (size_t slot) { return juce::String (PlayerSetup::keyNames[slot]) + "Key"; }
    constexpr const char* noKeyValue = "none";

    // "openhatChoke" = "2", "hihatChoke" = "none"; absent for the default.
    juce::Identifier chokeProperty (size_t drum) { return juce::String (PlayerSetup::drumNames[drum]) + "Choke"; }

    bool isFirstDrumsKey (size_t slot) { return PlayerSetup::drumOfKey (slot) < PlayerSetup::numFirstDrums; }

    // A whole number from 0 to 127 written as digits, or "none"; or nothing.
    std::optional<int> keyFrom (const juce::var& value)
    {
        const auto text = value.toString().trim();
        if (text == noKeyValue)
            return PlayerSetup::noKey;
        // Three digits at most keeps the conversion from overflowing. A minus sign is refused, so
        // "-1" cannot pass for noKey; "128" gets through here and is refused by the range check.
        if (text.isEmpty() || text.length() > 3 || ! text.containsOnly ("0123456789"))
            return {};
        const auto note = text.getIntValue();
        return note <= 127 ? std::optional<int> (note) : std::nullopt;
    }

    juce::String textOfKey (int key) { return key == PlayerSetup::noKey ? juce::String (noKeyValue) : juce::String (key); }

    // A group from 1 to numChokeGroups as a digit, or "none"; or nothing.
    std::optional<int> chokeFrom (const juce::var& value)
    {
        const auto text = value.toString().trim();
        // Group 0 is a real answer, distinct from nothing: readFrom would replace nothing with the
        // drum's default group.
        if (text == noKeyValue)
            return 0;
        if (text.length() != 1 || ! text.containsOnly ("0123456789"))
            return {};
        const auto group = text.getIntValue();
        return group >= 1 && group <= PlayerSetup::numChokeGroups ? std::optional<int> (group) : std::nullopt;
    }
} // namespace

PlayerSetup::PlayerSetup() noexcept
{
    // keys and chokeGroups have no initialiser in the class, so they are filled here; ownOutput
    // starts false, which is the mix.
    for (size_t slot = 0; slot < numKeys; ++slot)
        keys[slot].store (tamborixKeys[slot]);
    for (size_t drum = 0; drum < numDrums; ++drum)
        chokeGroups[drum].store (defaultChokeGroups[drum]);
}

void PlayerSetup::writeTo (juce::ValueTree& state) const
{
    for (size_t drum = 0; drum < numDrums; ++drum)
    {
        // The state may already hold attributes from an earlier write, so a default has to be
        // removed, not just left unwritten.
        if (getOutput (drum) == Output::own)
            state.setProperty (outputProperty (drum), ownValue, nullptr);
        else
            state.removeProperty (outputProperty (drum), nullptr);

        // A hi-hat taken out of group 1 is written as "none"; with no attribute it would read back
        // as group 1.
        if (const auto group = getChokeGroup (drum); group != defaultChokeGroups[drum])
            state.setProperty (chokeProperty (drum), group == 0 ? juce::String (noKeyValue) : juce::String (group), nullptr);
        else
            state.removeProperty (chokeProperty (drum), nullptr);
    }

    for (size_t slot = 0; slot < numKeys; ++slot)
    {
        // A kick on 36 is left out, but a clap on its default 39 is written, because readFrom
        // takes a missing clap key as noKey.
        if (! isFirstDrumsKey (slot) || getKey (slot) != tamborixKeys[slot])
            state.setProperty (keyProperty (slot), textOfKey (getKey (slot)), nullptr);
        else
            state.removeProperty (keyProperty (slot), nullptr);
    }
}

void PlayerSetup::readFrom (const juce::ValueTree& state)
{
    for (size_t drum = 0; drum < numDrums; ++drum)
    {
        setOutput (drum, state.getProperty (outputProperty (drum)).toString() == ownValue ? Output::own : Output::mix);
        setChokeGroup (drum, chokeFrom (state.getProperty (chokeProperty (drum))).value_or (defaultChokeGroups[drum]));
    }

    // A later drum's key that is missing (a state from before the drum) or
    // unreadable is no key: nothing the session sends may start a sound it
    // never had.
    for (size_t slot = 0; slot < numKeys; ++slot)
        setKey (slot, keyFrom (state.getProperty (keyProperty (slot))).value_or (isFirstDrumsKey (slot) ? tamborixKeys[slot] : noKey));
}

const PlayerSetup::Keys& PlayerSetup::keysOf (KeyMap map) noexcept
{
    return map == KeyMap::generalMidi ? generalMidiKeys : tamborixKeys;
}

std::optional<PlayerSetup::KeyMap> PlayerSetup::mapOf (const Keys& keys) noexcept
{
    // The maps differ only at the wood, 43 against 76, and a first drum has to match exactly, so
    // at most one map can fit.
    for (const auto map : { KeyMap::tamborix, KeyMap::generalMidi })
    {
        auto follows = true;
        for (size_t slot = 0; slot < numKeys; ++slot)
            follows = follows && (keys[slot] == keysOf (map)[slot] || (keys[slot] == noKey && ! isFirstDrumsKey (slot)));
        if (follows)
            return map;
    }
    return {};
}

void PlayerSetup::useKeyMap (KeyMap map) noexcept
{
    for (size_t slot = 0; slot < numKeys; ++slot)
        setKey (slot, keysOf (map)[slot]);
}

std::optional<PlayerSetup::KeyMap> PlayerSetup::getKeyMap() const noexcept { return mapOf (getKeys()); }

void PlayerSetup::learnFrom (const juce::MidiBuffer& midi) noexcept
{
    auto slot = learningDrum.load (std::memory_order_acquire);
    if (slot < 0)
        return;

    // The raw bytes: a note-on is 0x9n, a key and a velocity above 0.
    for (const auto metadata : midi)
    {
        if (metadata.numBytes >= 3 && (metadata.data[0] & 0xf0) == 0x90 && metadata.data[2] > 0)
        {
            // Takes the request only if it is still for the slot loaded above. If the message
            // thread has stopped learning or picked another slot since, the exchange fails, no key
            // changes and the newer request stays for a later block.
            if (learningDrum.compare_exchange_strong (slot, -1, std::memory_order_acq_rel))
                setKey ((size_t) slot, metadata.data[1] & 0x7f);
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

// Not interchangeable with drumIndex: "cymbal" is drum 7 but key slot 9, and "tom" names a drum
// but no slot.
int PlayerSetup::keyIndex (const juce::String& name)
{
    for (size_t slot = 0; slot < numKeys; ++slot)
        if (name == keyNames[slot])
            return (int) slot;
    return -1;
}
