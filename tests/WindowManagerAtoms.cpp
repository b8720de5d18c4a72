// A bare Xvfb runs no window manager, so the atoms that a desktop's window
// manager creates do not exist there. JUCE looks some of them up only if they
// exist and then sends requests with atom 0, which X rejects. Creating them
// first, before JUCE opens its display, makes the test display look like a
// desktop session. The connection stays open for the life of the process:
// an X server that loses its last client resets, and its atoms with it.
#include <X11/Xlib.h>

#include <cstdlib>
#include <initializer_list>

void createWindowManagerAtoms(); // called from TestMain.cpp

void createWindowManagerAtoms()
{
    if (std::getenv ("DISPLAY") == nullptr)
        return;

    static auto* display = XOpenDisplay (nullptr);

    if (display != nullptr)
    {
        for (const char* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                                  "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN",
                                  "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_DIALOG",
                                  "_MOTIF_WM_HINTS", "_NET_FRAME_EXTENTS", "_NET_WM_ICON" })
            XInternAtom (display, name, False);
    }
}
