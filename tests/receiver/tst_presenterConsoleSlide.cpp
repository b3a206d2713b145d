// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// A slide of the test's own, as a program: a window that covers the screen
// (full screen where a window manager runs), has the keyboard focus and
// paints one colour, the next on Page Down and the one before on Page Up.
// It writes "ready WINDOW", then "colour #RRGGBB" each time it has painted
// one, "click X Y" for each press of a mouse button (in the screen's
// pixels) and "focus" when it gets the focus; "focus" on its input asks it
// to take the focus again, "noise" to paint a slide as busy as one can be,
// "next" to go to the next colour as Page Down does. For the benchmark it
// also writes "key NAME NS" at each key and "placed WINDOW X Y NS" when a
// window of another program moves or maps on the screen, with the time
// on the system's real-time clock in nanoseconds.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <poll.h>
#include <unistd.h>

namespace {
const unsigned long colours[] = {0x1e50c8, 0x28b428, 0xe6c81e, 0x8c28b4, 0xdc3c14, 0x14b4b4};
const int colourCount = sizeof colours / sizeof colours[0];

void say(const char *format, unsigned long a, long b = -1)
{
    if (b < 0)
        std::printf(format, a);
    else
        std::printf(format, a, b);
    std::fflush(stdout);
}

long long nanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

void takeFocus(Display *display, Window root, Window window)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 2; // as a pager asks: the window manager obeys at once
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    // Where no window manager runs, nobody else gives it.
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XSync(display, False);
}

void paint(Display *display, Window window, unsigned long colour)
{
    XSetWindowBackground(display, window, colour);
    XClearWindow(display, window);
    XSync(display, False);
    say("colour #%06lx\n", colour);
}

// Every pixel its own colour: no JPEG can make it small.
void paintNoise(Display *display, Window window, int width, int height)
{
    XImage *image = XCreateImage(display, DefaultVisual(display, DefaultScreen(display)),
                                 DefaultDepth(display, DefaultScreen(display)), ZPixmap, 0, nullptr, width,
                                 height, 32, 0);
    image->data = static_cast<char *>(std::malloc(std::size_t(image->bytes_per_line) * height));
    std::srand(7);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            XPutPixel(image, x, y, ((unsigned long)std::rand() & 0xffffff));
    XPutImage(display, window, DefaultGC(display, DefaultScreen(display)), image, 0, 0, 0, 0, width, height);
    XDestroyImage(image);
    XSync(display, False);
}
} // namespace

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fputs("usage: tst_presenterConsoleSlide DISPLAY\n", stderr);
        return 2;
    }
    Display *display = XOpenDisplay(argv[1]);
    if (!display) {
        std::fprintf(stderr, "tst_presenterConsoleSlide: cannot open display %s\n", argv[1]);
        return 1;
    }
    const Window root = DefaultRootWindow(display);
    const int screen = DefaultScreen(display);
    int colour = 0;
    const Window window = XCreateSimpleWindow(display, root, 0, 0, DisplayWidth(display, screen),
                                              DisplayHeight(display, screen), 0, 0, colours[colour]);
    XStoreName(display, window, "The slide");
    XClassHint hint{const_cast<char *>("slide"), const_cast<char *>("TestSlide")};
    XSetClassHint(display, window, &hint);
    Atom fullScreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_STATE", False), XA_ATOM, 32,
                    PropModeReplace, reinterpret_cast<unsigned char *>(&fullScreen), 1);
    XSelectInput(display, window,
                 StructureNotifyMask | FocusChangeMask | KeyPressMask | ButtonPressMask | ExposureMask);
    XMapWindow(display, window);
    for (XEvent event;;) {
        XNextEvent(display, &event);
        if (event.type == MapNotify && event.xmap.window == window)
            break;
    }
    XSelectInput(display, root, SubstructureNotifyMask);
    takeFocus(display, root, window);
    say("ready %lu\n", window);
    say("colour #%06lx\n", colours[colour]);
    pollfd sources[2] = {{ConnectionNumber(display), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    char line[64];
    for (;;) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == KeyPress) {
                const KeySym key = XLookupKeysym(&event.xkey, 0);
                const char *name = XKeysymToString(key);
                std::printf("key %s %lld\n", name ? name : "?", nanoseconds());
                if (key != XK_Next && key != XK_Prior)
                    continue;
                colour = (colour + (key == XK_Next ? 1 : colourCount - 1)) % colourCount;
                paint(display, window, colours[colour]);
            } else if ((event.type == ConfigureNotify && event.xconfigure.window != window
                        && event.xconfigure.event == root)
                       || (event.type == MapNotify && event.xmap.event == root)) {
                XWindowAttributes where{};
                const Window moved = event.type == MapNotify ? event.xmap.window : event.xconfigure.window;
                if (moved != window && XGetWindowAttributes(display, moved, &where))
                    std::printf("placed %lu %d %d %lld\n", moved, where.x, where.y, nanoseconds());
                std::fflush(stdout);
            } else if (event.type == ButtonPress) {
                say("click %lu %ld\n", static_cast<unsigned long>(event.xbutton.x_root),
                    event.xbutton.y_root);
            } else if (event.type == FocusIn && event.xfocus.window == window) {
                std::puts("focus");
                std::fflush(stdout);
            }
        }
        if (poll(sources, 2, -1) < 0)
            return 1;
        if (sources[1].revents & (POLLIN | POLLHUP)) {
            if (!std::fgets(line, sizeof line, stdin))
                break;
            if (std::strncmp(line, "focus", 5) == 0)
                takeFocus(display, root, window);
            if (std::strncmp(line, "next", 4) == 0) {
                colour = (colour + 1) % colourCount;
                paint(display, window, colours[colour]);
            }
            if (std::strncmp(line, "noise", 5) == 0) {
                paintNoise(display, window, DisplayWidth(display, screen), DisplayHeight(display, screen));
                std::puts("noise");
                std::fflush(stdout);
            }
        }
    }
    XCloseDisplay(display);
    return 0;
}
