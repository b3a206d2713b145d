// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/KeyMaker.h"
#include "platform/wayland/SwayWindows.h"

#include <cstdint>
#include <string>

struct wl_display;
struct wl_registry;
struct wl_seat;
struct zwp_virtual_keyboard_manager_v1;
struct zwp_virtual_keyboard_v1;
struct xkb_context;
struct xkb_keymap;
struct xkb_state;

// KeyMaker on wlroots compositors (sway and its kin): one virtual keyboard
// (zwp_virtual_keyboard_v1) for the receiver's whole life, with a US keymap
// of its own, so that a Linux key code means the same key whatever the
// user's layout. Opens its own connection to $WAYLAND_DISPLAY.
class VirtualKeyboardKeyMaker final : public KeyMaker
{
  public:
    // Throws std::runtime_error when there is no compositor to connect to,
    // or it offers no virtual keyboard.
    VirtualKeyboardKeyMaker();
    ~VirtualKeyboardKeyMaker() override;
    VirtualKeyboardKeyMaker(const VirtualKeyboardKeyMaker &) = delete;
    VirtualKeyboardKeyMaker &operator=(const VirtualKeyboardKeyMaker &) = delete;

    // Whether the compositor behind $WAYLAND_DISPLAY offers virtual
    // keyboards, asked without making one.
    static bool offered();
    // Whether $WAYLAND_DISPLAY's compositor answers at all.
    static bool reachable();

    void press(const KeyStroke &stroke) override;
    void changeWindow(WindowAction action) override;
    std::vector<std::string> programInFront() override;
    int connectionHandle() const override;
    void checkConnection() override;

    // The registry's listener fills these in.
    wl_seat *seat = nullptr;
    zwp_virtual_keyboard_manager_v1 *manager = nullptr;

  private:
    // What the constructor had made, undone: its failures throw after it.
    void release();
    void sendKey(unsigned code, bool down);
    void flush();

    wl_display *display = nullptr;
    wl_registry *registry = nullptr;
    zwp_virtual_keyboard_v1 *keyboard = nullptr;
    xkb_context *context = nullptr;
    xkb_keymap *keymap = nullptr;
    xkb_state *state = nullptr;
    std::uint32_t lastTime = 0;
    SwayWindows windows;
};
