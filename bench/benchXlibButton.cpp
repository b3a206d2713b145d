// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The plainest press there is: a raw Xlib window with one drawn button.
// A left-button release inside it, or Alt+F, sends the word on a plain
// blocking socket to 127.0.0.1 at the port given, before anything is drawn.
#include "benchLayout.h"
#include "plainSocket.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cstdlib>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Runs a one-window X11 client whose only changing state is whether its button is held. It
// connects to the peer first, then creates the window, then handles one X event at a time. A press
// inside the button arms it, and the release that follows sends the word if it is inside too. The
// key path sends at once and leaves the button's look alone.
bool inButton(int x, int y)
{
    using namespace benchLayout;
    // Half-open on both axes: x from 64 to 256 and y from 136 to 176 are inside, 257 and 177 are
    // not.
    return x >= buttonLeft && x < buttonLeft + buttonWidth && y >= buttonTop && y < buttonTop + buttonHeight;
}

} // namespace

int main(int argc, char *argv[])
{
    using namespace benchLayout;
    if (argc < 2)
        return 2;
    const int fd = plainSocket(std::atoi(argv[1]));
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return 1;
    const int screen = DefaultScreen(display);
    XSetWindowAttributes attributes{};
    // With no background the server clears nothing on exposure, so paint() has to fill the whole
    // client area itself.
    attributes.background_pixmap = None;
    attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | KeyPressMask;
    const Window window =
        XCreateWindow(display, RootWindow(display, screen), 100, 100, clientWidth, clientHeight, 0,
                      CopyFromParent, InputOutput, CopyFromParent, CWBackPixmap | CWEventMask, &attributes);
    // Xlib reads format 32 property data as an array of long, so an int would have the wrong size
    // on 64-bit systems.
    const long pid = getpid();
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char *>(&pid), 1);
    const GC gc = XCreateGC(display, window, 0, nullptr);
    const KeyCode keyF = XKeysymToKeycode(display, XK_f);
    XMapWindow(display, window);

    bool down = false;
    const auto paint = [&] {
        XSetForeground(display, gc, WhitePixel(display, screen));
        XFillRectangle(display, window, gc, 0, 0, clientWidth, clientHeight);
        XSetForeground(display, gc, down ? 0x808080 : 0xd0d0d0);
        XFillRectangle(display, window, gc, buttonLeft, buttonTop, buttonWidth, buttonHeight);
        XSetForeground(display, gc, BlackPixel(display, screen));
        XDrawString(display, window, gc, buttonLeft + 70, buttonTop + 25, "Forward", 7);
    };
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        switch (event.type) {
        case Expose:
            // count tells how many Expose events still follow; one full paint at the last covers
            // them all.
            if (event.xexpose.count == 0)
                paint();
            break;
        case ButtonPress:
            if (event.xbutton.button == Button1 && inButton(event.xbutton.x, event.xbutton.y)) {
                down = true;
                paint();
            }
            break;
        case ButtonRelease:
            // Needs a press that armed the button. Once the pointer is dragged off, the release
            // only redraws the button as up.
            if (event.xbutton.button == Button1 && down) {
                down = false;
                if (inButton(event.xbutton.x, event.xbutton.y))
                    ::send(fd, word, wordSize, MSG_NOSIGNAL);
                paint();
            }
            break;
        case KeyPress:
            if (event.xkey.keycode == keyF && (event.xkey.state & Mod1Mask))
                ::send(fd, word, wordSize, MSG_NOSIGNAL);
            break;
        default:
            break;
        }
        XFlush(display);
    }
}
