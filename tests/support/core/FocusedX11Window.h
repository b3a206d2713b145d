// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>
#include <vector>

typedef struct _XDisplay Display; // NOLINT(bugprone-reserved-identifier)

// The window in front that must keep the keyboard focus (the slideshow), on
// a display with a real window manager: unlike X11TestWindow, it manages
// nothing and asks the window manager for the focus as a program does, and
// records the keys that reach it.
class FocusedX11Window
{
  public:
    // Throws std::runtime_error when the display cannot be opened.
    explicit FocusedX11Window(const std::string &displayName);
    ~FocusedX11Window();
    FocusedX11Window(const FocusedX11Window &) = delete;
    FocusedX11Window &operator=(const FocusedX11Window &) = delete;

    void takeFocus();
    bool hasFocus();
    bool isActive();
    // Returns once the window manager has handled what came before: it
    // answers a _NET_REQUEST_FRAME_EXTENTS about a window of ours.
    bool syncWithWindowManager();
    // A click of the first mouse button at that point of the screen, made
    // through XTEST as a real mouse makes it.
    void clickAt(int x, int y);
    // Takes in the keys that have reached it: "Next", "Prior", ...
    void poll();

    std::vector<std::string> keys;

  private:
    Display *display = nullptr;
    unsigned long window = 0;
    unsigned long root = 0;
};
