#pragma once

#include "RenderJob.h"

#include <variant>

namespace Options
{
    struct Help
    {
    };

    // The job the command line asks for, --help, or an error message.
    std::variant<RenderJob, Help, juce::String> parse (const juce::StringArray& arguments);

    juce::String usage();
} // namespace Options
