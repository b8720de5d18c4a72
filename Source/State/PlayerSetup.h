#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <atomic>

// The player's own setup, as opposed to the sound: where each drum plays. It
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

    // Writes the setup into a state's root, removing what is at its default.
    void writeTo (juce::ValueTree& state) const;

    // Reads the setup from a state's root: a missing or unreadable value
    // takes its default.
    void readFrom (const juce::ValueTree& state);

    // The index of a drum's short name, or -1.
    static int drumIndex (const juce::String& name);

private:
    std::array<std::atomic<bool>, numDrums> ownOutput {};
};
