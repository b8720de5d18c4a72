// A drop target for the drag tests, speaking XDND as a toolkit's window
// does: it announces XdndAware, answers each XdndPosition with an
// XdndStatus that takes a copy, asks for text/uri-list on XdndDrop, writes
// what it gets to a file and sends XdndFinished. No JUCE: the other side of
// the drag is the one under test.
//
// Usage: TamborixXdndTarget OUTPUT X Y [SECONDS]
//   a 300 x 200 window at X, Y; prints "ready" once it is mapped; exits 0
//   after a drop with the URI list in OUTPUT, 1 on a timeout (default 30 s)
//   or a drop that offered no text/uri-list.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
    // Interned once for the connection and passed about by reference. XInternAtom with False
    // creates a name the server does not know yet, so no member is None and message types can be
    // compared with them directly. The server gives both sides of the drag the same number for a
    // name.
    struct Atoms
    {
        Atom aware, enter, position, status, leave, drop, finished, selection, actionCopy, typeList, uriList, property, protocols, deleteWindow;

        explicit Atoms (Display* d)
        {
            auto get = [d] (const char* name)
            {
                return XInternAtom (d, name, False);
            };
            aware = get ("XdndAware");
            enter = get ("XdndEnter");
            position = get ("XdndPosition");
            status = get ("XdndStatus");
            leave = get ("XdndLeave");
            drop = get ("XdndDrop");
            finished = get ("XdndFinished");
            selection = get ("XdndSelection");
            actionCopy = get ("XdndActionCopy");
            typeList = get ("XdndTypeList");
            uriList = get ("text/uri-list");
            // The property on this window that the source fills with the URI list. Any name
            // serves, as long as the conversion request and the later read use the same one.
            property = get ("TAMBORIX_DROP");
            protocols = get ("WM_PROTOCOLS");
            deleteWindow = get ("WM_DELETE_WINDOW");
        }
    };

    // Sends one XDND answer; the callers put this program's window in l0, which tells the source
    // who is answering. With an empty event mask X delivers the event to the client that created
    // the window, whatever it selected. The flush matters where main returns straight afterwards:
    // the message would otherwise still be in Xlib's buffer when the process ends.
    void sendClientMessage (Display* d, Window to, Atom type, long l0, long l1, long l2, long l3, long l4)
    {
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.display = d;
        event.xclient.window = to;
        event.xclient.message_type = type;
        event.xclient.format = 32;
        event.xclient.data.l[0] = l0;
        event.xclient.data.l[1] = l1;
        event.xclient.data.l[2] = l2;
        event.xclient.data.l[3] = l3;
        event.xclient.data.l[4] = l4;
        XSendEvent (d, to, False, NoEventMask, &event);
        XFlush (d);
    }

    // Whether the source offers text/uri-list: in the message itself, or in
    // its XdndTypeList when it offers more than three types.
    bool offersUriList (Display* d, const Atoms& atoms, const XClientMessageEvent& enter)
    {
        const auto source = (Window) enter.data.l[0];
        // Bit 0 of l[1] marks a list of more than three types. When it is clear, the types are in
        // l[2] to l[4] and unused places hold None, which never equals an interned atom.
        if ((enter.data.l[1] & 1) == 0)
            return (Atom) enter.data.l[2] == atoms.uriList || (Atom) enter.data.l[3] == atoms.uriList || (Atom) enter.data.l[4] == atoms.uriList;
        Atom type {};
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        auto found = false;
        // The length counts 32-bit units, so up to 1024 atoms are read. Xlib hands format 32 data
        // over as an array of longs, which is why it can be read as Atom even where a long has 64
        // bits.
        if (XGetWindowProperty (d, source, atoms.typeList, 0, 1024, False, XA_ATOM, &type, &format, &count, &after, &data) == Success && data != nullptr)
        {
            const auto* list = reinterpret_cast<const Atom*> (data);
            for (unsigned long i = 0; i < count; ++i)
                found = found || list[i] == atoms.uriList;
            XFree (data);
        }
        return found;
    }
} // namespace

int main (int argc, char* argv[])
{
    if (argc < 4)
    {
        std::fprintf (stderr, "usage: %s OUTPUT X Y [SECONDS]\n", argv[0]);
        return 2;
    }
    const char* output = argv[1];
    const auto seconds = argc > 4 ? std::atof (argv[4]) : 30.0;

    auto* d = XOpenDisplay (nullptr);
    if (d == nullptr)
    {
        std::fprintf (stderr, "no display\n");
        return 2;
    }
    const Atoms atoms (d);
    const auto screen = DefaultScreen (d);
    const auto window = XCreateSimpleWindow (d, RootWindow (d, screen), std::atoi (argv[2]), std::atoi (argv[3]), 300, 200, 0,
                                             BlackPixel (d, screen), WhitePixel (d, screen));
    XStoreName (d, window, "Tamborix drop target");
    const long version = 5;
    // Format 32 data must be passed as longs, hence the type of version. The property is set
    // before the window is mapped, so a source never finds the window on screen without it.
    XChangeProperty (d, window, atoms.aware, XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char*> (&version), 1);
    // Must come before XMapWindow: without StructureNotifyMask no MapNotify would arrive and the
    // loop below would wait for ever. Client messages and SelectionNotify need no mask.
    XSelectInput (d, window, StructureNotifyMask | PropertyChangeMask);
    XMapWindow (d, window);
    for (XEvent event; XNextEvent (d, &event), event.type != MapNotify;)
    {
    }
    XMoveWindow (d, window, std::atoi (argv[2]), std::atoi (argv[3])); // no window manager places it
    // Waits until the server has carried out the move, so that "ready" means the window is at X,
    // Y.
    XSync (d, False);
    std::printf ("ready\n");
    // Output to a pipe is buffered; without the flush a script waiting for "ready" would not see
    // it.
    std::fflush (stdout);

    // The time starts once the window is up, and a steady clock keeps changes of the system time
    // out of it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double> (seconds);
    Window source = 0;
    auto uriOffered = false;
    while (std::chrono::steady_clock::now() < deadline)
    {
        // XNextEvent blocks when the queue is empty and would sleep past the deadline, so the
        // queue is polled with pauses of 5 ms.
        if (XPending (d) == 0)
        {
            struct timespec pause
            {
                0, 5000000
            };
            nanosleep (&pause, nullptr);
            continue;
        }
        XEvent event;
        XNextEvent (d, &event);
        if (event.type == ClientMessage)
        {
            const auto& message = event.xclient;
            if (message.message_type == atoms.enter)
            {
                source = (Window) message.data.l[0];
                uriOffered = offersUriList (d, atoms, message);
                // The protocol version is the top byte of l[1]: 0x05000001 is version 5 with the
                // long-list bit set.
                std::printf ("enter, version %ld, text/uri-list %s\n", (long) (message.data.l[1] >> 24), uriOffered ? "offered" : "not offered");
            }
            else if (message.message_type == atoms.position)
            {
                source = (Window) message.data.l[0];
                // Bit 0 accepts the drop and bit 1 asks for further positions even while the
                // pointer stays inside the rectangle. So 3 accepts and 2 refuses, the latter with
                // no action; the rectangle is left empty.
                sendClientMessage (d, source, atoms.status, (long) window, uriOffered ? 3 : 2, 0, 0, uriOffered ? (long) atoms.actionCopy : 0);
            }
            else if (message.message_type == atoms.leave)
            {
                std::printf ("leave\n");
                source = 0;
            }
            else if (message.message_type == atoms.drop)
            {
                source = (Window) message.data.l[0];
                if (! uriOffered)
                {
                    // A refused drop is still answered, with the accepted bit clear, so that the
                    // source can end its drag.
                    sendClientMessage (d, source, atoms.finished, (long) window, 0, 0, 0, 0);
                    std::fprintf (stderr, "dropped without text/uri-list\n");
                    return 1;
                }
                // Only a request: the data comes later, announced by SelectionNotify, so source
                // must be kept until then. The time is the drop's own, which lets the source match
                // the request to that drop.
                XConvertSelection (d, atoms.selection, atoms.uriList, atoms.property, window, (Time) message.data.l[2]);
                XFlush (d);
            }
        }
        else if (event.type == SelectionNotify)
        {
            // None means that the conversion failed and there is no property to read.
            if (event.xselection.property == None)
            {
                sendClientMessage (d, source, atoms.finished, (long) window, 0, 0, 0, 0);
                std::fprintf (stderr, "the source gave no text/uri-list\n");
                return 1;
            }
            Atom type {};
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            std::string uris;
            // Reads up to 65536 units of 4 bytes, 262144 bytes, and True deletes the property once
            // it has been read to its end.
            if (XGetWindowProperty (d, window, atoms.property, 0, 65536, True, AnyPropertyType, &type, &format, &count, &after, &data) == Success && data != nullptr)
            {
                // The count is in items of format bits: 40 items of format 8 make 40 bytes.
                uris.assign (reinterpret_cast<const char*> (data), count * (size_t) (format / 8));
                XFree (data);
            }
            // Sent only after the data has been copied, since the source may discard it on this
            // message. The 1 reports success, followed by the action performed.
            sendClientMessage (d, source, atoms.finished, (long) window, 1, (long) atoms.actionCopy, 0, 0);
            XSync (d, False);
            auto* out = std::fopen (output, "w");
            if (out == nullptr)
                return 2;
            std::fputs (uris.c_str(), out);
            std::fclose (out);
            std::printf ("dropped: %s\n", uris.c_str());
            return 0;
        }
    }
    std::fprintf (stderr, "no drop within %.0f s\n", seconds);
    return 1;
}
