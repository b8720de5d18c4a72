#pragma once

#include "Edit/EditHistory.h"
#include "State/Kits.h"

#include <map>
#include <variant>

// One drum's settings, to carry from a kit or another instance into the
// same drum here: every parameter of that drum (its sound, its level, its
// low cut where it has one, its pan and its velocity amount), named by the
// drum's ID prefix. Nothing else of the sound moves.
//
// The clipboard carries a drum as text in the saved state's own format: a
// "Parameters" root with a drum="snare" attribute and one PARAM per setting,
// in the parameter's own units. It is read through the same checks as a
// saved state, so any text is safe to paste.
//
// Message thread.
namespace DrumSettings
{
    using Values = std::map<juce::String, float>; // by parameter ID, in its own units

    // The IDs of a drum's parameters (0 to 7, kick to cymbal), in the
    // tree's order.
    juce::StringArray idsOf (size_t drum, juce::AudioProcessorValueTreeState& tree);

    // The drum's values in a kit.
    Values inKit (size_t drum, const Kit& kit, juce::AudioProcessorValueTreeState& tree);

    // The drum's values as they are now.
    Values current (size_t drum, juce::AudioProcessorValueTreeState& tree);

    // Sets each parameter to its value, each that changes inside a host
    // change gesture of its own.
    void apply (const Values& values, juce::AudioProcessorValueTreeState& tree);

    // The drum's settings now, as the clipboard's text.
    juce::String toText (size_t drum, juce::AudioProcessorValueTreeState& tree);

    // The drum's values in clipboard text, or why they cannot be pasted into
    // this drum (not a Tamborix drum, or another drum). Settings the text
    // lacks take their defaults (text from a version without them); values
    // that are not finite numbers become defaults, as in a saved state.
    std::variant<Values, juce::String> fromText (const juce::String& text, size_t drum, juce::AudioProcessorValueTreeState& tree);

    // A person's "From kit" and "Paste" in the window: each one step of the
    // history, named "Snare from Techno" and "paste Snare". Paste returns
    // why it refused the text (and changed nothing), or empty.
    void takeFromKit (size_t drum, const Kit& kit, juce::AudioProcessorValueTreeState& tree, EditHistory& history);
    juce::String paste (size_t drum, const juce::String& text, juce::AudioProcessorValueTreeState& tree, EditHistory& history);

    // The ID prefix of the drum's parameters: "KICK_".
    juce::String prefixOf (size_t drum);

    // How the drum is called in messages and history steps: "Kick",
    // "Hi-Hat", "Wood Block".
    juce::String displayName (size_t drum);
} // namespace DrumSettings
