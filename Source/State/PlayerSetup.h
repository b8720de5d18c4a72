#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <atomic>
#include <optional>

// The player's own setup, as opposed to the sound: where each drum plays,
// the MIDI keys that play it and the choke group it is in. It is kept in the
// saved state as attributes of its root, beside the parameters, and written
// only where it differs from the default, so a state from before it existed
// (or one with nothing changed) reads as the default. The one exception: the
// keys of the drums that came later (the clap to the cymbal) are always
// written, and a state without them, which is a state from before those
// drums, gives them no key, so that nothing an old session sends plays them.
// Kits leave it alone; hosts do not see it as parameters. Set on the message
// thread (the editor, state restore), read on the audio thread: atomics only.
class PlayerSetup
{
public:
    PlayerSetup() noexcept;

    static constexpr size_t numDrums = 8;

    // Each drum's short name, kick to cymbal: in the state and on the
    // renderer's command line.
    static constexpr const char* drumNames[numDrums] = { "kick", "snare", "hihat", "wood", "clap", "openhat", "tom", "cymbal" };

    // The drums before the clap, which every state has always had.
    static constexpr size_t numFirstDrums = 4;

    // The keys: one for each drum but the toms, which have three (low, mid
    // and high, each its own voice). Key slots run kick to cymbal, the toms'
    // three in place of one; a drum's first slot and how many it has.
    static constexpr size_t numKeys = 10;
    static constexpr const char* keyNames[numKeys] = { "kick", "snare", "hihat", "wood", "clap", "openhat", "lowtom", "midtom", "hightom", "cymbal" };
    static constexpr size_t tomDrum = 6;
    static constexpr size_t firstKeyOf (size_t drum) noexcept { return drum <= tomDrum ? drum : drum + 2; }
    static constexpr size_t keyCountOf (size_t drum) noexcept { return drum == tomDrum ? 3 : 1; }
    static constexpr size_t drumOfKey (size_t key) noexcept { return key <= tomDrum ? key : key < tomDrum + 3 ? tomDrum
                                                                                                              : key - 2; }

    // A drum plays in the mix (through the global effects), or on its own
    // output bus when the host has that bus enabled (and in the mix when
    // not, so that routing never silences a drum).
    enum class Output
    {
        mix,
        own
    };

    void setOutput (size_t drum, Output output) noexcept { ownOutput[drum].store (output == Output::own, std::memory_order_relaxed); }
    Output getOutput (size_t drum) const noexcept { return ownOutput[drum].load (std::memory_order_relaxed) ? Output::own : Output::mix; }

    // The key (MIDI note, 0 to 127) each key slot answers, on any channel,
    // or noKey. Two slots may share a key; a key no slot has plays nothing.
    // The toms are General MIDI's low, low-mid and high tom in both maps.
    static constexpr int noKey = -1;
    using Keys = std::array<int, numKeys>;
    static constexpr Keys tamborixKeys { 36, 38, 42, 43, 39, 46, 45, 47, 50, 49 };
    static constexpr Keys generalMidiKeys { 36, 38, 42, 76, 39, 46, 45, 47, 50, 49 }; // 76: General MIDI's high wood block

    void setKey (size_t slot, int note) noexcept { keys[slot].store (note < 0 ? noKey : juce::jmin (127, note), std::memory_order_relaxed); }
    int getKey (size_t slot) const noexcept { return keys[slot].load (std::memory_order_relaxed); }
    // Every slot's key, kick to cymbal. Any thread.
    Keys getKeys() const noexcept
    {
        Keys all {};
        for (size_t slot = 0; slot < numKeys; ++slot)
            all[slot] = getKey (slot);
        return all;
    }

    // The slot's key as its voice reads it while it plays.
    const std::atomic<int>* keyOf (size_t slot) const noexcept { return &keys[slot]; }

    // Choke groups: each drum is in none (0) or one of numChokeGroups
    // groups, and a hit of a drum fades every other drum of its group. The
    // two hats share the first group unless set otherwise.
    static constexpr int numChokeGroups = 4;
    static constexpr std::array<int, numDrums> defaultChokeGroups { 0, 0, 1, 0, 0, 1, 0, 0 };
    void setChokeGroup (size_t drum, int group) noexcept { chokeGroups[drum].store (juce::jlimit (0, numChokeGroups, group), std::memory_order_relaxed); }
    int getChokeGroup (size_t drum) const noexcept { return chokeGroups[drum].load (std::memory_order_relaxed); }

    // Sets every key from a map (which gives every drum a key).
    enum class KeyMap
    {
        tamborix,
        generalMidi
    };
    void useKeyMap (KeyMap map) noexcept;

    // The map the keys follow now, if they follow one: a slot without a key
    // (a later drum in a state from before it) follows every map.
    std::optional<KeyMap> getKeyMap() const noexcept;

    // A map's keys, kick to cymbal; the map some keys follow, if any.
    static const Keys& keysOf (KeyMap map) noexcept;
    static std::optional<KeyMap> mapOf (const Keys& keys) noexcept;

    // Learning a key: the next note-on that reaches the processor becomes the
    // slot's key. One slot learns at a time; asking again, or for another
    // slot, replaces the request. Message thread.
    void learnKey (size_t slot) noexcept { learningDrum.store ((int) slot, std::memory_order_release); }
    void stopLearning() noexcept { learningDrum.store (-1, std::memory_order_release); }
    int getLearningDrum() const noexcept { return learningDrum.load (std::memory_order_acquire); }

    // Audio thread, with each block's MIDI before it plays: while a slot is
    // learning, the block's first note-on becomes its key (and plays it).
    // No lock, no allocation.
    void learnFrom (const juce::MidiBuffer& midi) noexcept;

    // Writes the setup into a state's root, removing what is at its default.
    void writeTo (juce::ValueTree& state) const;

    // Reads the setup from a state's root: a missing or unreadable value
    // takes its default.
    void readFrom (const juce::ValueTree& state);

    // The index of a drum's short name, or of a key slot's, or -1.
    static int drumIndex (const juce::String& name);
    static int keyIndex (const juce::String& name);

private:
    std::array<std::atomic<bool>, numDrums> ownOutput {};
    std::array<std::atomic<int>, numKeys> keys;
    std::array<std::atomic<int>, numDrums> chokeGroups;
    std::atomic<int> learningDrum { -1 };
};
