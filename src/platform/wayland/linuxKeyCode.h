// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/KeyMaker.h"

// The Linux input key code (linux/input-event-codes.h) of a key on a US
// keyboard, which is what Wayland's keyboards and the RemoteDesktop portal
// speak; 0 for none.
unsigned linuxKeyCode(Key key);

// The key code of a modifier bit (KeyModifier::Shift and so on): the left one.
unsigned linuxModifierCode(unsigned modifierBit);
