// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/x11/X11KeyMaker.h"

#include <X11/XF86keysym.h>
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xlibint.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <sys/socket.h>

namespace {

// Xlib's default handler ends the program on any protocol error, such as a
// window that closed between our look-up and our request. We look instead.
int lastError = 0;
int recordError(Display *, XErrorEvent *event)
{
    lastError = event->error_code;
    return 0;
}

// Xlib calls this when the connection breaks inside one of its calls, and
// ends the program when it returns: end it with our own status for that.
int connectionLost(Display *)
{
    std::fputs("tolvane-receiver: the connection to the X display was lost; no key can be made any more\n",
               stderr);
    std::fflush(stdout);
    std::_Exit(5);
}

unsigned long keysymFor(Key key)
{
    const auto code = static_cast<unsigned>(key);
    if (code >= static_cast<unsigned>(Key::F1) && code <= static_cast<unsigned>(Key::F24))
        return XK_F1 + (code - static_cast<unsigned>(Key::F1));
    if (code >= 'A' && code <= 'Z')
        return XK_a + (code - 'A');
    if (code >= '0' && code <= '9')
        return XK_0 + (code - '0');
    switch (key) {
    case Key::Space:
        return XK_space;
    case Key::Comma:
        return XK_comma;
    case Key::Period:
        return XK_period;
    case Key::Escape:
        return XK_Escape;
    case Key::Return:
        return XK_Return;
    case Key::Tab:
        return XK_Tab;
    case Key::Backspace:
        return XK_BackSpace;
    case Key::Insert:
        return XK_Insert;
    case Key::Delete:
        return XK_Delete;
    case Key::Home:
        return XK_Home;
    case Key::End:
        return XK_End;
    case Key::PageUp:
        return XK_Prior;
    case Key::PageDown:
        return XK_Next;
    case Key::Left:
        return XK_Left;
    case Key::Up:
        return XK_Up;
    case Key::Right:
        return XK_Right;
    case Key::Down:
        return XK_Down;
    case Key::MediaPlay:
        return XF86XK_AudioPlay;
    case Key::MediaPause:
        return XF86XK_AudioPause;
    // X has no separate toggle: the play key is the toggle there.
    case Key::MediaPlayPause:
        return XF86XK_AudioPlay;
    case Key::MediaStop:
        return XF86XK_AudioStop;
    case Key::MediaNext:
        return XF86XK_AudioNext;
    case Key::MediaPrevious:
        return XF86XK_AudioPrev;
    case Key::VolumeUp:
        return XF86XK_AudioRaiseVolume;
    case Key::VolumeDown:
        return XF86XK_AudioLowerVolume;
    case Key::VolumeMute:
        return XF86XK_AudioMute;
    default:
        return NoSymbol;
    }
}

// Hands what Xlib holds to the server, as XFlush does, without reading the
// connection afterwards as XFlush also does (two reads that find nothing
// for each word): what arrives there is the watch's (checkConnection).
void send(Display *display)
{
    LockDisplay(display);
    _XSend(display, nullptr, 0);
    UnlockDisplay(display);
}

} // namespace

X11KeyMaker::X11KeyMaker()
{
    display = XOpenDisplay(nullptr);
    if (!display) {
        const char *name = XDisplayName(nullptr);
        throw std::runtime_error(std::string("cannot open the X display \"") + (name ? name : "") + "\"");
    }
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor)) {
        XCloseDisplay(display);
        throw std::runtime_error("the X display has no XTEST extension, which is needed to make keys");
    }
    XSetErrorHandler(recordError);
    XSetIOErrorHandler(connectionLost);
    root = DefaultRootWindow(display);
    // The window manager announces a new active window on the root.
    XSelectInput(display, root, PropertyChangeMask);
}

X11KeyMaker::~X11KeyMaker()
{
    XCloseDisplay(display);
}

unsigned X11KeyMaker::keycodeFor(unsigned long keysym, bool &needsShift) const
{
    const auto known = codes.find(keysym);
    if (known != codes.end()) {
        needsShift = known->second.needsShift;
        return known->second.code;
    }
    const KeyCode code = XKeysymToKeycode(display, keysym);
    needsShift = code != 0 && XkbKeycodeToKeysym(display, code, 0, 0) != keysym
                 && XkbKeycodeToKeysym(display, code, 0, 1) == keysym;
    codes[keysym] = Code{code, needsShift};
    return code;
}

void X11KeyMaker::pressCode(unsigned code, bool down)
{
    XTestFakeKeyEvent(display, code, down ? True : False, CurrentTime);
}

void X11KeyMaker::press(const KeyStroke &stroke)
{
    const unsigned long keysym = keysymFor(stroke.key);
    bool needsShift = false;
    const unsigned code = keysym == NoSymbol ? 0 : keycodeFor(keysym, needsShift);
    if (code == 0) {
        const char *name = keysym == NoSymbol ? nullptr : XKeysymToString(keysym);
        throw std::runtime_error(std::string("the keyboard map has no key for ")
                                 + (name ? name : "this key"));
    }
    const unsigned modifiers = stroke.modifiers | (needsShift ? KeyModifier::Shift : 0u);
    const struct
    {
        unsigned bit;
        unsigned long keysym;
    } held[] = {{KeyModifier::Control, XK_Control_L},
                {KeyModifier::Alt, XK_Alt_L},
                {KeyModifier::Shift, XK_Shift_L},
                {KeyModifier::Meta, XK_Super_L}};
    unsigned heldCodes[4] = {};
    int count = 0;
    for (const auto &modifier : held) {
        if (!(modifiers & modifier.bit))
            continue;
        bool unused = false;
        const unsigned modifierCode = keycodeFor(modifier.keysym, unused);
        if (modifierCode == 0)
            throw std::runtime_error(std::string("the keyboard map has no ")
                                     + XKeysymToString(modifier.keysym) + " key");
        heldCodes[count++] = modifierCode;
    }
    for (int i = 0; i < count; ++i)
        pressCode(heldCodes[i], true);
    pressCode(code, true);
    pressCode(code, false);
    for (int i = count - 1; i >= 0; --i)
        pressCode(heldCodes[i], false);
    if (batches > 0)
        unsent = true;
    else
        send(display);
}

void X11KeyMaker::beginBatch()
{
    ++batches;
}

void X11KeyMaker::endBatch()
{
    if (batches == 0 || --batches > 0 || !unsent)
        return;
    unsent = false;
    send(display);
}

unsigned long X11KeyMaker::atom(const char *name) const
{
    return XInternAtom(display, name, False);
}

XID X11KeyMaker::activeWindow(bool *ewmh) const
{
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char *data = nullptr;
    Window active = None;
    if (XGetWindowProperty(display, root, atom("_NET_ACTIVE_WINDOW"), 0, 1, False, XA_WINDOW, &type, &format,
                           &items, &after, &data)
            == Success
        && data) {
        if (type == XA_WINDOW && format == 32 && items == 1)
            active = *reinterpret_cast<Window *>(data);
        XFree(data);
    }
    if (ewmh)
        *ewmh = active != None;
    if (active != None)
        return active;

    // No EWMH window manager: take the focus, and the top-level window that
    // holds it.
    int revert = 0;
    XGetInputFocus(display, &active, &revert);
    if (active == None || active == PointerRoot)
        return None;
    for (;;) {
        Window rootReturn = None, parent = None, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, active, &rootReturn, &parent, &children, &count))
            return None;
        if (children)
            XFree(children);
        if (parent == rootReturn || parent == None)
            return active;
        active = parent;
    }
}

long X11KeyMaker::wmState(XID window) const
{
    const Atom wmStateAtom = atom("WM_STATE");
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char *data = nullptr;
    lastError = 0;
    long state = -1;
    if (XGetWindowProperty(display, window, wmStateAtom, 0, 1, False, wmStateAtom, &type, &format, &items,
                           &after, &data)
            == Success
        && data) {
        if (type == wmStateAtom && format == 32 && items == 1)
            state = *reinterpret_cast<long *>(data);
        XFree(data);
    }
    XSync(display, False);
    return lastError == 0 ? state : -1;
}

bool X11KeyMaker::isIconic(XID window) const
{
    return wmState(window) == IconicState;
}

XID X11KeyMaker::clientWindow(XID window, int depth) const
{
    // A reparenting window manager puts the program's window, the one with
    // WM_STATE, inside a frame of its own.
    if (wmState(window) >= 0)
        return window;
    if (depth == 0)
        return 0;
    Window rootReturn = None, parent = None, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &rootReturn, &parent, &children, &count))
        return 0;
    XID found = 0;
    for (unsigned int i = count; i-- > 0 && found == 0;)
        found = clientWindow(children[i], depth - 1);
    if (children)
        XFree(children);
    return found;
}

XID X11KeyMaker::programWindowInFront() const
{
    const Window window = activeWindow();
    if (window == None || window == root)
        return 0;
    const XID client = clientWindow(window, 2);
    // Iconic is not in front, withdrawn is not shown at all.
    return client != 0 && wmState(client) == NormalState ? client : 0;
}

std::vector<std::string> X11KeyMaker::programInFront()
{
    // What Xlib has read already; what is still on the connection wakes the
    // watch (checkConnection), which takes it before the next word is read.
    // A word then costs no read of the connection.
    takeEvents(false);
    if (front)
        return *front;
    bool ewmh = false;
    const XID topLevel = activeWindow(&ewmh);
    const XID window = programWindowInFront();
    std::vector<std::string> names;
    XClassHint hint{};
    lastError = 0;
    if (window != 0 && XGetClassHint(display, window, &hint)) {
        // The class first ("Evince"), then the instance ("evince").
        if (hint.res_class)
            names.emplace_back(hint.res_class);
        if (hint.res_name)
            names.emplace_back(hint.res_name);
        XFree(hint.res_class);
        XFree(hint.res_name);
    }
    // Keep the answer only while something will say that it changed: the
    // root's _NET_ACTIVE_WINDOW, or the focus leaving a window we watch.
    if (ewmh || (topLevel != None && topLevel != root)) {
        constexpr long watched = PropertyChangeMask | FocusChangeMask | StructureNotifyMask;
        if (topLevel != None && topLevel != root)
            XSelectInput(display, topLevel, watched);
        if (window != 0 && window != topLevel)
            XSelectInput(display, window, watched);
        // Sent now: with no key made after it (none goes into our own
        // windows), the request would wait in Xlib's buffer, and the
        // change of the window in front would go unnoticed.
        XFlush(display);
        frontTopLevel = topLevel;
        frontWindow = window;
        front = names;
    }
    return names;
}

bool X11KeyMaker::watches(XID window) const
{
    return window != 0 && (window == frontTopLevel || window == frontWindow);
}

void X11KeyMaker::take(const XEvent &event)
{
    if (event.type == MappingNotify) {
        XRefreshKeyboardMapping(const_cast<XMappingEvent *>(&event.xmapping));
        codes.clear();
    } else if (event.type == PropertyNotify) {
        const XPropertyEvent &changed = event.xproperty;
        if ((changed.window == root && changed.atom == atom("_NET_ACTIVE_WINDOW")) || watches(changed.window))
            front.reset();
    } else if (event.type == FocusOut) {
        if (event.xfocus.detail != NotifyInferior && watches(event.xfocus.window))
            front.reset();
    } else if (event.type == DestroyNotify || event.type == UnmapNotify) {
        if (watches(event.xany.window))
            front.reset();
    }
}

void X11KeyMaker::takeEvents(bool reading)
{
    // What is queued already, asked for at each word: the queue's length,
    // without the lock around Xlib's call (one thread uses this display).
    if (!reading && XQLength(display) == 0)
        return;
    while (XEventsQueued(display, reading ? QueuedAfterReading : QueuedAlready) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        take(event);
    }
}

int X11KeyMaker::connectionHandle() const
{
    return ConnectionNumber(display);
}

void X11KeyMaker::checkConnection()
{
    // Look before Xlib reads: an end of the stream in Xlib's hands would end
    // the program through its I/O error handler, without our log line.
    char byte = 0;
    const ssize_t peeked = recv(ConnectionNumber(display), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    if (peeked == 0 || (peeked < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
        throw std::runtime_error("the X display went away");
    // Events that every client gets, such as a changed keyboard map, and
    // the changes of the window in front.
    takeEvents(true);
}

void X11KeyMaker::sendToRoot(XID window, const char *messageType, long l0, long l1, long l2, long l3)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = atom(messageType);
    event.xclient.format = 32;
    event.xclient.data.l[0] = l0;
    event.xclient.data.l[1] = l1;
    event.xclient.data.l[2] = l2;
    event.xclient.data.l[3] = l3;
    XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

void X11KeyMaker::changeWindow(WindowAction action)
{
    // The source 2 says that the user asked, through a pager or the like,
    // which window managers honour more readily than an application's wish.
    constexpr long remove = 0, add = 1, fromUser = 2;
    // Whatever this does, the window in front may be another one afterwards.
    front.reset();
    lastError = 0;
    if (action == WindowAction::Normal && minimized != 0 && isIconic(minimized)) {
        sendToRoot(minimized, "_NET_ACTIVE_WINDOW", fromUser, CurrentTime, 0, 0);
        XMapRaised(display, minimized);
        minimized = 0;
        XSync(display, False);
        return;
    }
    // With no program in front, the focus is the window manager's own: to
    // minimize that would lose the window that Normal is to bring back.
    const XID window = programWindowInFront();
    if (window == 0)
        throw std::runtime_error(action == WindowAction::Minimize && minimized != 0
                                     ? "no program's window is in front (the one minimized before is "
                                       "still kept for Normal)"
                                     : "no program's window is in front");
    lastError = 0;
    switch (action) {
    case WindowAction::Minimize:
        XIconifyWindow(display, window, DefaultScreen(display));
        minimized = window;
        break;
    case WindowAction::Maximize:
        sendToRoot(window, "_NET_WM_STATE", add, static_cast<long>(atom("_NET_WM_STATE_MAXIMIZED_VERT")),
                   static_cast<long>(atom("_NET_WM_STATE_MAXIMIZED_HORZ")), fromUser);
        break;
    case WindowAction::Normal:
        sendToRoot(window, "_NET_WM_STATE", remove, static_cast<long>(atom("_NET_WM_STATE_MAXIMIZED_VERT")),
                   static_cast<long>(atom("_NET_WM_STATE_MAXIMIZED_HORZ")), fromUser);
        break;
    }
    XSync(display, False);
    if (lastError != 0)
        throw std::runtime_error("the active window went away before it could be changed");
}
