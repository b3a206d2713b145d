// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/core/FocusedX11Window.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <stdexcept>
#include <thread>

// Drives one X11 window over its own display connection, which all the methods share. Requests for
// the focus go to the window manager as messages to the root window, while the focus and the
// active window are read back from the server. Events queue up on the connection until poll() or
// syncWithWindowManager() reads them, and both discard what they don't look for.
FocusedX11Window::FocusedX11Window(const std::string &displayName)
{
    display = XOpenDisplay(displayName.c_str());
    if (!display)
        throw std::runtime_error("cannot open display " + displayName);
    root = DefaultRootWindow(display);
    window = XCreateSimpleWindow(display, root, 20, 20, 300, 200, 0, 0, 0xffffff);
    XStoreName(display, window, "the slideshow");
    XSelectInput(display, window, StructureNotifyMask | FocusChangeMask | KeyPressMask);
    XMapWindow(display, window);
    // Waits without a time limit until the window is mapped; the StructureNotifyMask above is what
    // makes the server report it.
    for (XEvent event;;) {
        XNextEvent(display, &event);
        if (event.type == MapNotify && event.xmap.window == window)
            break;
    }
}

FocusedX11Window::~FocusedX11Window()
{
    XCloseDisplay(display);
}

void FocusedX11Window::takeFocus()
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 2; // from a pager: the window manager obeys at once
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    // This only makes sure that the server has the message. The window manager acts on it in its
    // own time, so hasFocus() may still be false on return.
    XSync(display, False);
}

bool FocusedX11Window::hasFocus()
{
    Window focused = 0;
    int revert = 0;
    XGetInputFocus(display, &focused, &revert);
    return focused == window;
}

bool FocusedX11Window::isActive()
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    const Atom active = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    bool is = false;
    // Xlib hands out format 32 data as an array of long, whatever the size of long, which is why
    // it can be read as a Window.
    if (XGetWindowProperty(display, root, active, 0, 1, False, XA_WINDOW, &type, &format, &count, &after,
                           &data)
            == Success
        && count == 1)
        is = *reinterpret_cast<Window *>(data) == window;
    XFree(data);
    return is;
}

bool FocusedX11Window::syncWithWindowManager()
{
    const Window probe = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
    // Selected before the request goes out, so that the answer, a property set on the probe, can't
    // be missed.
    XSelectInput(display, probe, PropertyChangeMask);
    const Atom extents = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = probe;
    event.xclient.message_type = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
    event.xclient.format = 32;
    XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XSync(display, False);
    bool answered = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!answered && std::chrono::steady_clock::now() < end) {
        while (!answered && XPending(display) > 0) {
            // Takes every kind of event off the queue, so key presses still waiting here are lost
            // to a later poll().
            XNextEvent(display, &event);
            answered = event.type == PropertyNotify && event.xproperty.window == probe
                       && event.xproperty.atom == extents;
        }
        if (!answered)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    XDestroyWindow(display, probe);
    XSync(display, False);
    return answered;
}

void FocusedX11Window::clickAt(int x, int y)
{
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
}

void FocusedX11Window::poll()
{
    XSync(display, False);
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type != KeyPress)
            continue;
        // Index 0 is the key without Shift, so Shift+A is recorded as "a"; a keysym without a name
        // becomes "?".
        const char *name = XKeysymToString(XLookupKeysym(&event.xkey, 0));
        keys.emplace_back(name ? name : "?");
    }
}
