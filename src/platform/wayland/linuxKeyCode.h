// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/KeyMaker.h"

#include <functional>

// The Linux input key code (linux/input-event-codes.h) of a key on a US
// keyboard, which is what Wayland's keyboards and the RemoteDesktop portal
// speak; 0 for none.
unsigned linuxKeyCode(Key key);

// The key code of a modifier bit (KeyModifier::Shift and so on): the left one.
unsigned linuxModifierCode(unsigned modifierBit);

// Presses and lets go of a stroke as a keyboard does: its modifiers down,
// the key down and up, the modifiers up in the reverse order; each through
// send(code, down). Throws std::runtime_error for a key that has no code.
void sendStroke(const KeyStroke &stroke, const std::function<void(unsigned code, bool down)> &send);
