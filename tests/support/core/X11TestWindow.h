// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>
#include <vector>

typedef struct _XDisplay Display; // NOLINT(bugprone-reserved-identifier)

// A small window of the test's own on a display that the test started. It
// has the keyboard focus, records the keys that reach it, and stands in for
// a window manager: it records the requests that clients make of one about
// this window, and carries out minimizing and mapping back as one would,
// the active window and the focus too.
class X11TestWindow
{
  public:
    // Throws std::runtime_error when the display cannot be opened.
    explicit X11TestWindow(const std::string &displayName);
    ~X11TestWindow();
    X11TestWindow(const X11TestWindow &) = delete;
    X11TestWindow &operator=(const X11TestWindow &) = delete;

    // Takes in the events that have arrived.
    void poll();
    bool isMapped();
    // WM_CLASS, as a program sets it: its instance and its class.
    void setClass(const std::string &instance, const std::string &className);

    // "Next", "Ctrl+Shift+F5": each key press, as its key and held modifiers.
    std::vector<std::string> keys;
    // "iconify", "maximize", "unmaximize", "activate", "map": each request
    // about this window; "... of another window" for any other.
    std::vector<std::string> requests;

  private:
    void handleClientMessage(const void *event);
    void setWmState(long state);
    void setActive(unsigned long active);

    Display *display = nullptr;
    unsigned long window = 0;
    unsigned long root = 0;
    // The window manager's own, which takes the focus when no program's
    // window is there to have it.
    unsigned long checkWindow = 0;
};
