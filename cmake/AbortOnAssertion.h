#pragma once

// Force-included into every C++ file of a test build (TAMBORIX_ASSERTIONS_ABORT
// in CMakeLists.txt). On its own, JUCE only logs a failed jassert and carries
// on, so a broken precondition would pass every test. Here it prints the file
// and line and aborts: the test that reached it fails, and the fuzzer keeps
// the input.
#include <cstdio>
#include <cstdlib>

#define JUCE_LOG_CURRENT_ASSERTION                                                      \
    {                                                                                   \
        std::fprintf (stderr, "JUCE Assertion failure in %s:%d\n", __FILE__, __LINE__); \
        std::fflush (stderr);                                                           \
        std::abort();                                                                   \
    }
