/*
 * Replaces the global operator new and delete, and with glibc outside sanitizer builds malloc,
 * calloc and realloc, so that allocations raise a per-thread tally while a counter lives on that
 * thread. A ScopedAllocationCounter notes the tally when it is made and reports the difference, so
 * the tally is never reset and counters can nest. Where malloc counts, the operator new
 * replacements leave the counting to it, or one allocation would count twice.
 */
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

// Sanitizer runtimes own the C allocator; elsewhere it is replaced too, so
// that what JUCE's HeapBlock and the standard library allocate through
// malloc is counted as well as operator new.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TAMBORIX_COUNT_MALLOC 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define TAMBORIX_COUNT_MALLOC 0
#endif
#endif
#if ! defined(TAMBORIX_COUNT_MALLOC) && defined(__GLIBC__)
// The replacements forward to glibc's own __libc_ functions, so they are built only there.
#define TAMBORIX_COUNT_MALLOC 1
#endif

namespace
{
    thread_local std::size_t allocations = 0;
    // A number rather than a flag: when an inner counter ends, the outer one still counts.
    thread_local int counters = 0;

    void* allocate (std::size_t size)
    {
#if ! TAMBORIX_COUNT_MALLOC // else malloc counts it
        if (counters > 0)
            ++allocations;
#endif

        // A size of 0 asks for one byte, since operator new must not return null.
        if (auto* p = std::malloc (size == 0 ? 1 : size))
            return p;

        throw std::bad_alloc();
    }
} // namespace

#if TAMBORIX_COUNT_MALLOC
extern "C"
{
    // Forwarding to these names keeps the replaced malloc from calling itself.
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);

    void* malloc (std::size_t size)
    {
        if (counters > 0)
            ++allocations;
        return __libc_malloc (size);
    }

    void* calloc (std::size_t count, std::size_t size)
    {
        if (counters > 0)
            ++allocations;
        return __libc_calloc (count, size);
    }

    void* realloc (void* p, std::size_t size)
    {
        // Each call counts once, even if the block only shrinks or stays in place.
        if (counters > 0)
            ++allocations;
        return __libc_realloc (p, size);
    }
}
#endif

void* operator new (std::size_t size)
{
    return allocate (size);
}
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
#if ! TAMBORIX_COUNT_MALLOC
    if (counters > 0)
        ++allocations;
#endif
    return std::malloc (size == 0 ? 1 : size);
}
void* operator new[] (std::size_t size, const std::nothrow_t& tag) noexcept { return operator new (size, tag); }
// Sized deletes are replaced too; clang 14 does not declare them by default.
#if defined(__clang__)
void operator delete (void* p, std::size_t) noexcept;
void operator delete[] (void* p, std::size_t) noexcept;
#endif

void operator delete (void* p) noexcept
{
    std::free (p);
}
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }

ScopedAllocationCounter::ScopedAllocationCounter()
    : start (allocations)
{
    ++counters;
}
ScopedAllocationCounter::~ScopedAllocationCounter() { --counters; }
std::size_t ScopedAllocationCounter::count() const { return allocations - start; }
