// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/KeyMaker.h"

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

// Xlib's types, without its macros leaking into every file that includes us
// (the name is Xlib's own).
typedef struct _XDisplay Display; // NOLINT(bugprone-reserved-identifier)
typedef unsigned long XID;
typedef union _XEvent XEvent; // NOLINT(bugprone-reserved-identifier)

// KeyMaker on X11: keys through the XTEST extension, window changes as the
// requests that window managers understand (ICCCM and EWMH). Opens its own
// connection to $DISPLAY.
class X11KeyMaker final : public KeyMaker
{
  public:
    // Throws std::runtime_error when the display cannot be opened or has no
    // XTEST extension.
    X11KeyMaker();
    ~X11KeyMaker() override;
    X11KeyMaker(const X11KeyMaker &) = delete;
    X11KeyMaker &operator=(const X11KeyMaker &) = delete;

    void press(const KeyStroke &stroke) override;
    void beginBatch() override;
    void endBatch() override;
    void changeWindow(WindowAction action) override;
    std::vector<std::string> programInFront() override;
    int connectionHandle() const override;
    void checkConnection() override;

  private:
    unsigned keycodeFor(unsigned long keysym, bool &needsShift) const;
    void pressCode(unsigned code, bool down);
    // EWMH's active window, or the top-level window that holds the focus;
    // ewmh says which of the two it was.
    XID activeWindow(bool *ewmh = nullptr) const;
    // The managed window of a program (one with WM_STATE, not iconic) that
    // is in front, or 0: never the window manager's own check window.
    XID programWindowInFront() const;
    // WM_STATE's state of the window, or -1 when it has none.
    long wmState(XID window) const;
    XID clientWindow(XID window, int depth) const;
    bool isIconic(XID window) const;
    void sendToRoot(XID window, const char *messageType, long l0, long l1, long l2, long l3);
    unsigned long atom(const char *name) const;
    // Handles the events that have arrived, without asking the server;
    // reading: also those still on the connection.
    void takeEvents(bool reading);
    void take(const XEvent &event);
    bool watches(XID window) const;

    Display *display = nullptr;
    XID root = 0;
    // The window that Minimize took away, for Normal to bring back.
    XID minimized = 0;
    // The program in front, asked for once until the window manager says
    // another window is active, the focus leaves the window, or its names or
    // state change: a burst of words then costs no round trip each.
    std::optional<std::vector<std::string>> front;
    XID frontTopLevel = 0;
    XID frontWindow = 0;
    // Each key's code, looked up in the keyboard map once until the map
    // changes: a search through the whole map for every word otherwise.
    struct Code
    {
        unsigned code = 0;
        bool needsShift = false;
    };
    mutable std::unordered_map<unsigned long, Code> codes;
    // Open batches, and whether a key made in them still waits in Xlib's
    // buffer: the plain way, one write for all that one read brought.
    int batches = 0;
    bool unsent = false;
};
