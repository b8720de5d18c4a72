#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <atomic>
#include <optional>

// The player's own setup, as opposed to the sound: where each drum plays and
// the MIDI key that plays it. It
// is kept in the saved state as attributes of its root, beside the
// parameters, and written only where it differs from the default, so a state
// from before it existed (or one with nothing changed) reads as the default.
// Kits leave it alone; hosts do not see it as parameters. Set on the message
// thread (the editor, state restore), read on the audio thread: atomics only.
class PlayerSetup
{
public:
    static constexpr size_t numDrums = 4;

    // Each drum's short name, kick to wood block: in the state and on the
    // renderer's command line.
    static constexpr const char* drumNames[numDrums] = { "kick", "snare", "hihat", "wood" };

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

    // The key (MIDI note, 0 to 127) each drum answers, on any channel. Two
    // drums may share a key; a key no drum has plays nothing.
    static constexpr std::array<int, numDrums> tamborixKeys { 36, 38, 42, 43 };
    static constexpr std::array<int, numDrums> generalMidiKeys { 36, 38, 42, 76 }; // 76: General MIDI's high wood block

    void setKey (size_t drum, int note) noexcept { keys[drum].store (juce::jlimit (0, 127, note), std::memory_order_relaxed); }
    int getKey (size_t drum) const noexcept { return keys[drum].load (std::memory_order_relaxed); }
    // Every drum's key, kick to wood block. Any thread.
    std::array<int, numDrums> getKeys() const noexcept
    {
        std::array<int, numDrums> all {};
        for (size_t drum = 0; drum < numDrums; ++drum)
            all[drum] = getKey (drum);
        return all;
    }

    // The drum's key as its voice reads it while it plays.
    const std::atomic<int>* keyOf (size_t drum) const noexcept { return &keys[drum]; }

    // Sets every key from a map.
    enum class KeyMap
    {
        tamborix,
        generalMidi
    };
    void useKeyMap (KeyMap map) noexcept;

    // The map the keys follow now, if they follow one.
    std::optional<KeyMap> getKeyMap() const noexcept;

    // A map's keys, kick to wood block; the map some keys follow, if any.
    static const std::array<int, numDrums>& keysOf (KeyMap map) noexcept;
    static std::optional<KeyMap> mapOf (const std::array<int, numDrums>& keys) noexcept;

    // Learning a key: the next note-on that reaches the processor becomes the
    // drum's key. One drum learns at a time; asking again, or for another
    // drum, replaces the request. Message thread.
    void learnKey (size_t drum) noexcept { learningDrum.store ((int) drum, std::memory_order_release); }
    void stopLearning() noexcept { learningDrum.store (-1, std::memory_order_release); }
    int getLearningDrum() const noexcept { return learningDrum.load (std::memory_order_acquire); }

    // Audio thread, with each block's MIDI before it plays: while a drum is
    // learning, the block's first note-on becomes its key (and plays it).
    // No lock, no allocation.
    void learnFrom (const juce::MidiBuffer& midi) noexcept;

    // Writes the setup into a state's root, removing what is at its default.
    void writeTo (juce::ValueTree& state) const;

    // Reads the setup from a state's root: a missing or unreadable value
    // takes its default.
    void readFrom (const juce::ValueTree& state);

    // The index of a drum's short name, or -1.
    static int drumIndex (const juce::String& name);

private:
    std::array<std::atomic<bool>, numDrums> ownOutput {};
    std::array<std::atomic<int>, numDrums> keys { { { tamborixKeys[0] }, { tamborixKeys[1] }, { tamborixKeys[2] }, { tamborixKeys[3] } } };
    std::atomic<int> learningDrum { -1 };
};
