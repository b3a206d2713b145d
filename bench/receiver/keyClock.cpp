// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The benchmark's X client: a focused window on the display given that
// writes "KEYSYM NANOSECONDS" for each KeyPress the moment it arrives
// (CLOCK_REALTIME, the clock a browser's performance.timeOrigin is on).
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cstdio>
#include <ctime>

int main(int argc, char *argv[])
{
    Display *display = XOpenDisplay(argc > 1 ? argv[1] : nullptr);
    if (!display) {
        std::fputs("keyClock: cannot open the display\n", stderr);
        return 1;
    }
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 200, 100, 0, 0, 0);
    XSelectInput(display, window, KeyPressMask | ExposureMask);
    XMapRaised(display, window);
    XEvent event;
    do
        XNextEvent(display, &event);
    while (event.type != Expose);
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XSync(display, False);
    std::puts("ready");
    std::fflush(stdout);
    for (;;) {
        XNextEvent(display, &event);
        if (event.type != KeyPress)
            continue;
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        const char *name = XKeysymToString(XLookupKeysym(&event.xkey, 0));
        std::printf("%s %lld\n", name ? name : "?",
                    static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
        std::fflush(stdout);
    }
}
