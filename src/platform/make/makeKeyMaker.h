// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/KeyMaker.h"

#include <memory>

// The key maker for this system and session: XTEST on X11, SendInput on
// Windows. Throws std::runtime_error naming what is missing, for example a
// Wayland session without X11.
std::unique_ptr<KeyMaker> makeKeyMaker();
