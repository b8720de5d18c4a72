#pragma once

#include <iostream>
#include <sstream>

// FMSignal writes a line to standard output for every operator it builds or
// destroys; while one of these lives, those lines go nowhere.
struct QuietConsole
{
    QuietConsole()
        : previous (std::cout.rdbuf (sink.rdbuf()))
    {
    }
    ~QuietConsole() { std::cout.rdbuf (previous); }

    std::ostringstream sink;
    std::streambuf* previous;
};
