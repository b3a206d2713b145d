// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The X11 test window as a program of its own, for tests that are not Qt
// Test programs: it opens on the display given, says "ready", then writes
// each key that reaches it on a line ("Next", "Ctrl+Shift+F5") until it is
// stopped.
#include "support/core/X11TestWindow.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <thread>

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fputs("usage: x11KeyWatcher DISPLAY\n", stderr);
        return 2;
    }
    try {
        X11TestWindow window(argv[1]);
        window.poll();
        std::puts("ready");
        std::fflush(stdout);
        std::size_t told = 0;
        for (;;) {
            window.poll();
            for (; told < window.keys.size(); ++told)
                std::puts(window.keys[told].c_str());
            std::fflush(stdout);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    } catch (const std::exception &error) {
        std::fprintf(stderr, "x11KeyWatcher: %s\n", error.what());
        return 1;
    }
}
