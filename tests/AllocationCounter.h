#pragma once

#include <cstddef>

// Counts heap allocations made on the calling thread while an instance is
// alive. The test binary replaces the global operator new, and outside the
// sanitizer trees malloc, calloc and realloc, to do the counting.
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter();
    ~ScopedAllocationCounter();

    std::size_t count() const;

private:
    std::size_t start;
};
