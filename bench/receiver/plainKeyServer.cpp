// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The plainest receiver there is, for the benchmark to measure against:
// one connection on 127.0.0.1, and Page Up through XTEST for each eight
// bytes that arrive. It writes its port, then serves until it is stopped.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <arpa/inet.h>
#include <cstdio>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

int main()
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return 1;
    const KeyCode code = XKeysymToKeycode(display, XK_Prior);
    const int server = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(server, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || listen(server, 1) != 0
        || getsockname(server, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return 1;
    std::printf("listening on port %d\n", ntohs(address.sin_port));
    std::fflush(stdout);
    for (;;) {
        const int connection = accept(server, nullptr, nullptr);
        if (connection < 0)
            return 1;
        char buffer[65536];
        std::size_t pending = 0;
        for (;;) {
            const ssize_t got = read(connection, buffer, sizeof buffer);
            if (got <= 0)
                break;
            pending += static_cast<std::size_t>(got);
            for (; pending >= 8; pending -= 8) {
                XTestFakeKeyEvent(display, code, True, CurrentTime);
                XTestFakeKeyEvent(display, code, False, CurrentTime);
            }
            XFlush(display);
        }
        close(connection);
    }
}
