#include "HeapTrace.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <execinfo.h>
#include <malloc.h>
#include <new>

// glibc's own allocator, under the names it exports for replacements.
extern "C"
{
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void* __libc_memalign (std::size_t, std::size_t);
    void __libc_free (void*);
}

namespace
{
    constexpr std::size_t maxFrames = 24, keptStacks = 4;

    struct Trace
    {
        const char* library = nullptr;
        std::size_t inLibrary = 0, elsewhere = 0;
        std::array<std::array<void*, maxFrames>, keptStacks> stacks {};
        std::array<int, keptStacks> depths {};
    };

    thread_local Trace* active = nullptr;
    thread_local bool inside = false; // backtrace and dladdr may allocate themselves

    void note()
    {
        if (active == nullptr || inside)
            return;
        inside = true;

        std::array<void*, maxFrames> frames {};
        const auto depth = backtrace (frames.data(), (int) frames.size());
        auto ours = false;
        for (int i = 0; i < depth && ! ours; ++i)
        {
            Dl_info info {};
            ours = dladdr (frames[(std::size_t) i], &info) != 0 && info.dli_fname != nullptr && std::strstr (info.dli_fname, active->library) != nullptr;
        }

        if (ours)
        {
            if (active->inLibrary < keptStacks)
            {
                active->stacks[active->inLibrary] = frames;
                active->depths[active->inLibrary] = depth;
            }
            ++active->inLibrary;
        }
        else
        {
            ++active->elsewhere;
        }
        inside = false;
    }
} // namespace

extern "C"
{
    void* malloc (std::size_t size)
    {
        note();
        return __libc_malloc (size);
    }

    void* calloc (std::size_t count, std::size_t size)
    {
        note();
        return __libc_calloc (count, size);
    }

    void* realloc (void* p, std::size_t size)
    {
        note();
        return __libc_realloc (p, size);
    }

    void* memalign (std::size_t alignment, std::size_t size)
    {
        note();
        return __libc_memalign (alignment, size);
    }

    void* aligned_alloc (std::size_t alignment, std::size_t size)
    {
        note();
        return __libc_memalign (alignment, size);
    }

    int posix_memalign (void** result, std::size_t alignment, std::size_t size)
    {
        note();
        *result = __libc_memalign (alignment, size);
        return *result != nullptr ? 0 : ENOMEM;
    }

    void free (void* p) { __libc_free (p); }
}

void* operator new (std::size_t size)
{
    if (auto* p = malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
void* operator new[] (std::size_t size) { return operator new (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return malloc (size == 0 ? 1 : size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return malloc (size == 0 ? 1 : size); }
void operator delete (void* p) noexcept { free (p); }
void operator delete[] (void* p) noexcept { free (p); }
void operator delete (void* p, std::size_t) noexcept { free (p); }
void operator delete[] (void* p, std::size_t) noexcept { free (p); }

HeapTrace::HeapTrace (const std::string& libraryPathPart)
{
    // backtrace loads its unwinder on first use, which allocates: do it now.
    std::array<void*, 2> warmUp {};
    backtrace (warmUp.data(), 2);

    auto* trace = new Trace();
    trace->library = strdup (libraryPathPart.c_str());
    active = trace;
}

HeapTrace::~HeapTrace()
{
    auto* trace = active;
    active = nullptr;
    std::free (const_cast<char*> (trace->library));
    delete trace;
}

std::size_t HeapTrace::inLibrary() const { return active->inLibrary; }
std::size_t HeapTrace::elsewhere() const { return active->elsewhere; }

std::string HeapTrace::report() const
{
    auto* trace = active;
    active = nullptr; // what follows allocates
    std::string text;
    for (std::size_t s = 0; s < std::min (trace->inLibrary, keptStacks); ++s)
    {
        text += "allocation " + std::to_string (s + 1) + ":\n";
        auto** symbols = backtrace_symbols (trace->stacks[s].data(), trace->depths[s]);
        for (int i = 0; i < trace->depths[s] && symbols != nullptr; ++i)
            text += std::string ("  ") + symbols[i] + "\n";
        std::free (symbols);
    }
    active = trace;
    return text;
}
