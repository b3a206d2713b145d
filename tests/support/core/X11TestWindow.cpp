// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/core/X11TestWindow.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <stdexcept>

// Puts one window on a display and then plays the window manager for it over the same connection.
// The constructor maps and focuses the window before it takes the manager's role on the root
// window. After that nothing is noticed until poll() drains the event queue: key presses become
// texts in keys, while client messages and map requests become texts in requests. Iconify and map
// requests about the window are also carried out, keeping its mapping, WM_STATE, the active window
// property and the focus in step.
X11TestWindow::X11TestWindow(const std::string &displayName)
{
    display = XOpenDisplay(displayName.c_str());
    if (!display)
        throw std::runtime_error("cannot open display " + displayName);
    root = DefaultRootWindow(display);
    window = XCreateSimpleWindow(display, root, 10, 10, 200, 100, 0, 0, 0);
    XStoreName(display, window, "tolvane receiver test");
    XSelectInput(display, window, KeyPressMask | StructureNotifyMask);
    XMapWindow(display, window);
    // The focus can only go to a viewable window; setting it before the map has taken effect would
    // be an X error, which by default ends the program.
    for (XEvent event;;) {
        XNextEvent(display, &event);
        if (event.type == MapNotify && event.xmap.window == window)
            break;
    }
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    setWmState(NormalState);
    // Lies outside the visible screen but is mapped all the same, since an unmapped window could
    // not take the focus.
    checkWindow = XCreateSimpleWindow(display, root, -10, -10, 1, 1, 0, 0, 0);
    XMapWindow(display, checkWindow);
    // From here on this client is the window manager of the display.
    XSelectInput(display, root, SubstructureRedirectMask | SubstructureNotifyMask);
    setActive(window);
    // Once this returns the server has handled all of the above, so other clients find the window
    // and its properties in place.
    XSync(display, False);
}

void X11TestWindow::setActive(unsigned long active)
{
    // Xlib reads items of format 32 as C longs, also where a long has 64 bits, so the value must
    // be a Window and not a 32-bit integer.
    const Window value = active;
    XChangeProperty(display, root, XInternAtom(display, "_NET_ACTIVE_WINDOW", False), XA_WINDOW, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char *>(&value), 1);
}

void X11TestWindow::setClass(const std::string &instance, const std::string &className)
{
    // XClassHint wants writable char pointers, hence the copies of the const arguments.
    std::string name = instance;
    std::string klass = className;
    XClassHint hint{name.data(), klass.data()};
    XSetClassHint(display, window, &hint);
    XSync(display, False);
}

X11TestWindow::~X11TestWindow()
{
    // Closing the connection also makes the server destroy both windows.
    XCloseDisplay(display);
}

void X11TestWindow::setWmState(long state)
{
    const Atom wmState = XInternAtom(display, "WM_STATE", False);
    // WM_STATE holds the state and then the icon window, of which there is none.
    const long value[2] = {state, static_cast<long>(None)};
    XChangeProperty(display, window, wmState, wmState, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(value), 2);
}

void X11TestWindow::handleClientMessage(const void *raw)
{
    const XClientMessageEvent &message = static_cast<const XEvent *>(raw)->xclient;
    const Atom changeState = XInternAtom(display, "WM_CHANGE_STATE", False);
    const Atom wmState = XInternAtom(display, "_NET_WM_STATE", False);
    const Atom active = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    const auto vertical = static_cast<long>(XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_VERT", False));
    const auto horizontal = static_cast<long>(XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_HORZ", False));
    std::string request;
    // Maximizing is recognized only with vertical first and horizontal second: {1, vertical,
    // horizontal} gives "maximize". One of them alone, or the two swapped, ends in the last branch
    // as "message _NET_WM_STATE".
    if (message.message_type == changeState && message.data.l[0] == IconicState) {
        request = "iconify";
    } else if (message.message_type == wmState && message.data.l[1] == vertical
               && message.data.l[2] == horizontal) {
        request = message.data.l[0] == 1   ? "maximize"
                  : message.data.l[0] == 0 ? "unmaximize"
                                           : "toggle maximized";
    } else if (message.message_type == active) {
        request = "activate";
    } else {
        char *name = XGetAtomName(display, message.message_type);
        request = std::string("message ") + (name ? name : "?");
        XFree(name);
    }
    // Requests about other windows are recorded but never acted on.
    if (message.window != window) {
        requests.push_back(request + " of another window");
        return;
    }
    requests.push_back(request);
    // Of these requests only iconify changes anything; the maximizing ones and "activate" are just
    // recorded. The focus is moved on purpose, as it would otherwise revert to the root window.
    if (request == "iconify") {
        XUnmapWindow(display, window);
        setWmState(IconicState);
        setActive(None);
        XSetInputFocus(display, checkWindow, RevertToParent, CurrentTime);
    }
}

void X11TestWindow::poll()
{
    // The round trip brings in events that the server has already produced, so the loop sees them
    // and ends without blocking when none are left.
    XSync(display, False);
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        switch (event.type) {
        case KeyPress: {
            // The modifiers show in the state of the key that they modify.
            if (IsModifierKey(XLookupKeysym(&event.xkey, 0)))
                break;
            std::string text;
            if (event.xkey.state & ControlMask)
                text += "Ctrl+";
            if (event.xkey.state & Mod1Mask)
                text += "Alt+";
            if (event.xkey.state & ShiftMask)
                text += "Shift+";
            if (event.xkey.state & Mod4Mask)
                text += "Meta+";
            // Index 0 is the key without modifiers, so Shift with the A key is recorded as
            // "Shift+a", not "Shift+A".
            const char *name = XKeysymToString(XLookupKeysym(&event.xkey, 0));
            keys.push_back(text + (name ? name : "?"));
            break;
        }
        case ClientMessage:
            handleClientMessage(&event);
            break;
        case MapRequest:
            requests.push_back(event.xmaprequest.window == window ? "map" : "map of another window");
            // The redirect on the root turns another client's map into this request and leaves the
            // window unmapped. This client's own XMapWindow is not redirected, so it really maps.
            if (event.xmaprequest.window == window) {
                XMapWindow(display, window);
                setWmState(NormalState);
                setActive(window);
                XSetInputFocus(display, window, RevertToParent, CurrentTime);
            }
            break;
        default:
            break;
        }
    }
}

bool X11TestWindow::isMapped()
{
    XWindowAttributes attributes;
    // A failed query counts as not mapped.
    return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}
