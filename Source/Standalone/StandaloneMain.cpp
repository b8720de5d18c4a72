// The standalone app's entry point. JUCE's own would start its windowing at
// once, which crashes without a display; this one answers --help and
// --version first and refuses to start without a display it can open.
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <cstring>
#include <iostream>

#if JUCE_LINUX || JUCE_BSD
#include <dlfcn.h>
#endif

extern juce::JUCEApplicationBase* juce_CreateApplication();

namespace
{
    // True when an X display can be opened (JUCE draws through X11 only on
    // Linux). libX11 is loaded at run time, as JUCE loads it.
    bool canOpenDisplay()
    {
#if JUCE_LINUX || JUCE_BSD
        const auto* name = std::getenv ("DISPLAY");
        if (name == nullptr || *name == '\0')
            return false;

        auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
        if (x11 == nullptr)
            return false;

        using OpenDisplay = void* (*) (const char*);
        using CloseDisplay = int (*) (void*);
        auto openDisplay = reinterpret_cast<OpenDisplay> (dlsym (x11, "XOpenDisplay"));
        auto closeDisplay = reinterpret_cast<CloseDisplay> (dlsym (x11, "XCloseDisplay"));
        auto* display = openDisplay != nullptr ? openDisplay (name) : nullptr;
        if (display != nullptr && closeDisplay != nullptr)
            closeDisplay (display);
        dlclose (x11);
        return display != nullptr;
#else
        return true;
#endif
    }
} // namespace

int main (int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp (argv[i], "--help") == 0 || std::strcmp (argv[i], "-h") == 0)
        {
            std::cout << "usage: Tamborix [--help] [--version]\n"
                         "Tamborix, a four-piece drum synthesiser (kick, snare, hi-hat, wood block),\n"
                         "as a standalone app: its window, with the audio and MIDI settings under\n"
                         "Options. MIDI notes 36, 38, 42 and 43 play the drums.\n";
            return 0;
        }
        if (std::strcmp (argv[i], "--version") == 0)
        {
            std::cout << "Tamborix " << TAMBORIX_VERSION << "\n";
            return 0;
        }
    }

    if (! canOpenDisplay())
    {
        std::cerr << "Tamborix: cannot open a display (is DISPLAY set?); the standalone app needs a window\n";
        return 1;
    }

    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    return juce::JUCEApplicationBase::main (argc, (const char**) argv);
}
