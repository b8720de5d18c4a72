#pragma once

#include <cstddef>
#include <string>

// Counts the heap allocations (malloc, calloc, realloc, aligned allocations
// and operator new, which JUCE's HeapBlock and the standard library reach
// through malloc) made on the calling thread while a scope is alive, and
// tells those made inside a given shared object (a plug-in loaded by a host)
// from the host's own, by the call stack of each. The test binary that links
// HeapTrace.cpp replaces the C allocator's entry points to do the counting
// (and must export them: ENABLE_EXPORTS).
class HeapTrace
{
public:
    // libraryPathPart: part of the path of the shared object whose
    // allocations count as its own ("Tamborix.lv2/", ...).
    explicit HeapTrace (const std::string& libraryPathPart);
    ~HeapTrace();

    std::size_t inLibrary() const; // allocations with the library on the stack
    std::size_t elsewhere() const; // the rest (the host's own)

    // The call stacks of the first few allocations in the library, one frame
    // a line, for a failure message.
    std::string report() const;
};
