#pragma once

#include "RenderJob.h"

#include <variant>

namespace Options
{
    struct Help
    {
    };
    struct Version
    {
    };

    // The job the command line asks for, --help, --version, or an error message.
    std::variant<RenderJob, Help, Version, juce::String> parse (const juce::StringArray& arguments);

    juce::String usage();
} // namespace Options
