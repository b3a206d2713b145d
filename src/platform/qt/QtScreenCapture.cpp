// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/qt/QtScreenCapture.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#if defined(Q_OS_WIN)
#include <windows.h>
#elif defined(TOLVANE_HAVE_XCB)
#include <QtGui/qguiapplication_platform.h>
#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>
#endif
#if defined(TOLVANE_HAVE_XDAMAGE)
// After Qt's headers: Xlib's macros (None, Bool) would break them.
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#endif

namespace {
#if defined(TOLVANE_HAVE_XCB)
// xcb allocates its replies with malloc, so they have to go back through free, not delete.
struct FreeReply
{
    void operator()(void *reply) const { std::free(reply); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeReply>;

// Null without a Qt application or when Qt is not running on X11, for example on Wayland. The
// connection belongs to Qt and must not be closed here.
xcb_connection_t *connection()
{
    const auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// The 0 asks the server to create a missing name, so XCB_ATOM_NONE comes back only when the
// request itself failed. Each call waits for the server's answer.
xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    const Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(qstrlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

QByteArray property(xcb_connection_t *c, xcb_window_t window, xcb_atom_t name, xcb_atom_t type)
{
    // The 1024 counts units of four bytes, so at most 4096 bytes are read and a longer value is
    // cut. A property that is missing or of another type still brings a reply, with no bytes in
    // it.
    const Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, name, type, 0, 1024), nullptr));
    if (!reply)
        return {};
    // The length in bytes, whatever the property's format.
    return QByteArray(static_cast<const char *>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
}

xcb_window_t activeWindow(xcb_connection_t *c)
{
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const QByteArray value = property(c, root, atom(c, "_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW);
    // Guards the copy below, which reads four bytes whatever the property held.
    if (value.size() < int(sizeof(xcb_window_t)))
        return XCB_WINDOW_NONE;
    xcb_window_t window = XCB_WINDOW_NONE;
    memcpy(&window, value.constData(), sizeof window);
    return window;
}
#endif
} // namespace

#if defined(TOLVANE_HAVE_XDAMAGE)
// State of the change watch, on an X connection of its own beside Qt's. drawn starts true, so the
// first question is answered yes before any report has come.
struct QtScreenCapture::Damage
{
    Display *display = nullptr;
    XID damage = 0;
    int eventBase = 0;
    bool drawn = true;
};

QtScreenCapture::QtScreenCapture()
{
    // Each early return leaves damage null, and mayHaveChanged then says true every time. Away
    // from xcb a DISPLAY may still be set, but its reports would cover X11 drawing only.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    Display *display = XOpenDisplay(nullptr);
    int eventBase = 0, errorBase = 0;
    if (!display)
        return;
    if (!XDamageQueryExtension(display, &eventBase, &errorBase)) {
        XCloseDisplay(display);
        return;
    }
    damage = std::make_unique<Damage>();
    damage->display = display;
    damage->damage = XDamageCreate(display, DefaultRootWindow(display), XDamageReportNonEmpty);
    damage->eventBase = eventBase;
    // Sends the request now; left in Xlib's buffer, the watch would not begin until a later call.
    XFlush(display);
}

QtScreenCapture::~QtScreenCapture()
{
    if (!damage)
        return;
    // The damage object goes first, as destroying it needs the connection that is closed next.
    XDamageDestroy(damage->display, damage->damage);
    XCloseDisplay(damage->display);
}

bool QtScreenCapture::mayHaveChanged()
{
    if (!damage)
        return true;
    // Each report says that something was drawn; taking it away asks for
    // the next one.
    XSync(damage->display, False);
    // The XSync above has brought in what the server had already reported, so this loop empties
    // the queue without blocking in XNextEvent.
    while (XPending(damage->display) > 0) {
        XEvent event;
        XNextEvent(damage->display, &event);
        if (event.type == damage->eventBase + XDamageNotify)
            damage->drawn = true;
    }
    if (!damage->drawn)
        return false;
    // A yes uses up the report, so the caller should grab after it. Whatever is drawn after the
    // subtraction raises a new report: at worst that costs one grab too many, and no change is
    // lost.
    damage->drawn = false;
    XDamageSubtract(damage->display, damage->damage, None, None);
    XFlush(damage->display);
    return true;
}
#else
struct QtScreenCapture::Damage
{
};
QtScreenCapture::QtScreenCapture() = default;
QtScreenCapture::~QtScreenCapture() = default;
// Without XDamage nothing reports drawing, so the comparison of grabs has to decide.
bool QtScreenCapture::mayHaveChanged()
{
    return true;
}
#endif

QRect QtScreenCapture::frontPlace()
{
#if defined(Q_OS_WIN)
    RECT place{};
    HWND window = GetForegroundWindow();
    // Windows' right and bottom lie just outside the window, while QRect's corner lies inside: 0
    // to 1920 becomes 0 to 1919, which is 1920 wide.
    if (window && GetWindowRect(window, &place))
        return QRect(QPoint(place.left, place.top), QPoint(place.right - 1, place.bottom - 1));
#elif defined(TOLVANE_HAVE_XCB)
    xcb_connection_t *c = connection();
    const xcb_window_t window = c ? activeWindow(c) : xcb_window_t(XCB_WINDOW_NONE);
    if (window == XCB_WINDOW_NONE)
        return {};
    const Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
    if (!geometry)
        return {};
    // The geometry's own position is relative to the parent, often a window manager's frame, so
    // the window's corner (0, 0) is translated to the root instead.
    const Reply<xcb_translate_coordinates_reply_t> at(xcb_translate_coordinates_reply(
        c, xcb_translate_coordinates(c, window, geometry->root, 0, 0), nullptr));
    if (at)
        return {at->dst_x, at->dst_y, geometry->width, geometry->height};
#endif
    return {};
}

QScreen *QtScreenCapture::screen()
{
    // The centre decides for a window that spans two screens. An empty place, when no front window
    // was found, leads to the primary screen.
    const QRect place = frontPlace();
    // Screens' places are in Qt's pixels, the window's in the system's.
    QScreen *screen = place.isEmpty() ? nullptr : QGuiApplication::screenAt(place.center());
    return screen ? screen : QGuiApplication::primaryScreen();
}

QImage QtScreenCapture::grab()
{
    // Null only when there is no primary screen to fall back on either.
    QScreen *screen = this->screen();
    if (!screen)
        return {};
    return screen->grabWindow(0).toImage();
}

FrontWindow QtScreenCapture::front()
{
    // Both texts start empty and stay so where the system gives no answer; they are filled
    // independently.
    FrontWindow front;
#if defined(Q_OS_WIN)
    HWND window = GetForegroundWindow();
    if (!window)
        return front;
    // Room for 511 characters and the closing nul; a longer title is cut. The same buffer takes
    // the program's path further down.
    wchar_t text[512] = {};
    if (GetWindowTextW(window, text, 512) > 0)
        front.title = QString::fromWCharArray(text);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (HANDLE handle = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process)) {
        // Goes in as the buffer's size and comes out as the characters written, without the nul. A
        // path that does not fit makes the query fail and leaves program empty.
        DWORD length = 512;
        if (QueryFullProcessImageNameW(handle, 0, text, &length))
            front.program = QFileInfo(QString::fromWCharArray(text, int(length))).completeBaseName();
        CloseHandle(handle);
    }
#elif defined(TOLVANE_HAVE_XCB)
    xcb_connection_t *c = connection();
    const xcb_window_t window = c ? activeWindow(c) : xcb_window_t(XCB_WINDOW_NONE);
    if (window == XCB_WINDOW_NONE)
        return front;
    front.title = QString::fromUtf8(property(c, window, atom(c, "_NET_WM_NAME"), atom(c, "UTF8_STRING")));
    // Older programs set only WM_NAME, which is Latin-1 and not UTF-8.
    if (front.title.isEmpty())
        front.title = QString::fromLatin1(property(c, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING));
    // WM_CLASS: the instance, then the class, each ended by a nul.
    const QList<QByteArray> names = property(c, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING).split('\0');
    // "xterm\0XTerm\0" splits into "xterm", "XTerm" and an empty piece, so index 1 is the class. A
    // missing property gives a single empty piece and is passed over.
    if (names.size() > 1)
        front.program = QString::fromLocal8Bit(names.at(1));
#endif
    return front;
}
