#pragma once

#include <cstring>
#include <iostream>
#include <optional>

// A program's answer to being run with --help (or -h) or --version as its
// only argument: the text on standard output and exit code 0, before anything
// else starts. Empty when the command line asks for something else.
inline std::optional<int> answerHelpOrVersion (int argc, char** argv, const char* name, const char* usage)
{
    if (argc != 2)
        return {};
    if (std::strcmp (argv[1], "--help") == 0 || std::strcmp (argv[1], "-h") == 0)
    {
        std::cout << usage;
        return 0;
    }
    if (std::strcmp (argv[1], "--version") == 0)
    {
        std::cout << name << " " << TAMBORIX_VERSION << "\n";
        return 0;
    }
    return {};
}
