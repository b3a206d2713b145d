// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The keys that a button can be bound to, named the same on every system.
// Letters, digits and a few signs are their upper-case ASCII code.
enum class Key : std::uint16_t {
    Space = ' ',
    Comma = ',',
    Period = '.',
    // '0' to '9' and 'A' to 'Z' in between
    Escape = 0x100,
    Return,
    Tab,
    Backspace,
    Insert,
    Delete,
    Home,
    End,
    PageUp,
    PageDown,
    Left,
    Up,
    Right,
    Down,
    MediaPlay,
    MediaPause,
    MediaPlayPause,
    MediaStop,
    MediaNext,
    MediaPrevious,
    VolumeUp,
    VolumeDown,
    VolumeMute,
    F1 = 0x200, // F1 to F24 follow on
    F24 = F1 + 23,
};

namespace KeyModifier {
constexpr unsigned Shift = 1;
constexpr unsigned Control = 2;
constexpr unsigned Alt = 4;
constexpr unsigned Meta = 8;
} // namespace KeyModifier

struct KeyStroke
{
    Key key;
    unsigned modifiers = 0; // KeyModifier bits
};

enum class WindowAction { Minimize, Maximize, Normal };

// Makes key presses and window changes on the desktop in front of the user,
// as if they came from the keyboard. Plain C++: the Win32 binding is Qt-free.
class KeyMaker
{
  public:
    virtual ~KeyMaker() = default;

    // Presses and releases the key, with its modifiers held down around it.
    // Throws std::runtime_error when the key cannot be made.
    virtual void press(const KeyStroke &stroke) = 0;
    // Minimizes, maximizes or restores the window of a program that is in
    // front (never a desktop's or window manager's own). Normal after
    // Minimize brings back the window that was minimized, however often
    // Minimize was pressed. Throws std::runtime_error, and changes nothing,
    // when no program's window is in front.
    virtual void changeWindow(WindowAction action) = 0;

    // The names of the program whose window is in front, for its own
    // bindings: window class and instance on X11, the program file's name
    // on Windows. Empty when none is known.
    virtual std::vector<std::string> programInFront() { return {}; }

    // Between beginBatch() and endBatch(), press() may keep what it makes
    // waiting, and endBatch() sends it all at once, in order: many words
    // from one read then cost one write to the display instead of one each.
    // Batches nest; outside one, press() sends at once. An endBatch()
    // without its beginBatch() (the binding was replaced inside a batch)
    // does nothing. endBatch() never throws: a connection that fails there
    // says so at the next press or through connectionHandle().
    virtual void beginBatch() {}
    virtual void endBatch() {}

    // A descriptor that becomes readable when the connection behind the
    // keys has something to say, such as that it is gone; -1 for none.
    virtual int connectionHandle() const { return -1; }
    // Takes in what arrived there. Throws std::runtime_error when the
    // connection is gone and no key can be made any more.
    virtual void checkConnection() {}
};

// A batch of presses for as long as it lives (KeyMaker::beginBatch()).
class KeyBatch
{
  public:
    explicit KeyBatch(KeyMaker &keys)
        : keys(keys)
    {
        keys.beginBatch();
    }
    ~KeyBatch() { keys.endBatch(); }
    KeyBatch(const KeyBatch &) = delete;
    KeyBatch &operator=(const KeyBatch &) = delete;

  private:
    KeyMaker &keys;
};
