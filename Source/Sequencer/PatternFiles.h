#pragma once

#include "Sequencer/Pattern.h"

#include <variant>

// A bank of patterns as a file of its own, to keep or share: the bank's XML
// (as in the plug-in's state), in the user's folder beside the kits.
namespace PatternFiles
{
    inline constexpr const char* fileSuffix = ".tamborixpatterns";

    // $XDG_DATA_HOME/Tamborix/Patterns (~/.local/share when that is unset),
    // beside the kits' folder.
    juce::File userFolder();

    // The bank in a file, repaired as the state's is, or why it cannot be
    // read (missing, too large to be a bank, not UTF-8, not a bank).
    std::variant<PatternBank, juce::String> read (const juce::File& file);

    // Writes the bank whole or not at all (a temporary file moved into
    // place).
    juce::Result write (const PatternBank& bank, const juce::File& file);
} // namespace PatternFiles
