// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/LoginStart.h"

#include <memory>

// The receiver's start at login on this system: the Run key on Windows, an
// XDG autostart entry elsewhere.
std::unique_ptr<LoginStart> makeLoginStart();
