#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <optional>
#include <vector>

// A kit: a whole sound (a value for every parameter), with a name and a line
// of description. Factory kits are compiled in from the files in Kits/; user
// kits are files the editor saves to the user's kit folder. Both are the
// state's own XML ("Parameters" with one PARAM per parameter) with the name
// and description as attributes of the root, and are read through the same
// checks as a host's saved state.
//
// A kit is not a program: choosing one sets the parameters, each inside a
// host change gesture, and the state block stays as it was.
struct Kit
{
    juce::String name;
    juce::String description;
    juce::File file; // a user kit's file; none for a factory kit

    // Every parameter of the tree by ID, in its own units: what the kit
    // holds, or the parameter's default where it holds nothing usable.
    std::map<juce::String, float> values;

    bool isFactoryKit() const { return file == juce::File(); }
};

namespace Kits
{
    // What a kit file's name ends with.
    inline constexpr const char* fileSuffix = ".tamborixkit";

    // Where user kits live: $XDG_DATA_HOME/Tamborix/Kits, or
    // ~/.local/share/Tamborix/Kits when that is unset (Linux); the user's
    // application data folder elsewhere.
    juce::File userKitFolder();

    // The kit in a file's text, repaired as a saved state is (values that
    // are not finite numbers, and missing ones, become defaults); nothing if
    // the text is not a usable state. A kit without a name takes fallbackName.
    std::optional<Kit> fromText (const juce::String& text, const juce::String& fallbackName,
                                 juce::AudioProcessorValueTreeState& tree);

    // The factory kits, "Default" first, in menu order.
    std::vector<Kit> factoryKits (juce::AudioProcessorValueTreeState& tree);

    // The user kits in the folder, by name; files that cannot be read as a
    // kit are skipped.
    std::vector<Kit> userKits (juce::AudioProcessorValueTreeState& tree, const juce::File& folder = userKitFolder());

    // Factory kits, then user kits: the menu.
    std::vector<Kit> allKits (juce::AudioProcessorValueTreeState& tree);

    // Sets every parameter to the kit's value, each inside a change gesture,
    // so a host records it as an edit. Message thread.
    void apply (const Kit& kit, juce::AudioProcessorValueTreeState& tree);

    // True while every parameter holds the kit's value.
    bool matches (const Kit& kit, juce::AudioProcessorValueTreeState& tree);

    // The current sound as a kit file's text.
    juce::String toText (const juce::String& name, const juce::String& description,
                         juce::AudioProcessorValueTreeState& tree);

    // A safe file name for a kit name: no path separators or characters
    // that file systems refuse (each becomes "-"), no leading dot or
    // space, at most 64 characters, and the kit suffix. Empty when nothing
    // usable is left: the name is refused.
    juce::String fileNameFor (const juce::String& name);

    // A kit's name as the last part of a URI or a file name: lower case,
    // every character but an ASCII letter or digit a "-", none at the ends
    // ("Lo-Fi Crunch": "lo-fi-crunch"). Empty when nothing is left.
    juce::String slugOf (const juce::String& name);

    // Saves the current sound as a user kit in the folder, written whole or
    // not at all. Fails, and leaves the file alone, when a kit file of that
    // name exists and replaceExisting is false.
    juce::Result save (const juce::String& name, juce::AudioProcessorValueTreeState& tree,
                       bool replaceExisting, const juce::File& folder = userKitFolder());
} // namespace Kits
