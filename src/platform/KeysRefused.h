// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <stdexcept>

// The user said no when the desktop asked whether keys may be made (GNOME's
// "Remote desktop" question); making the key maker once more asks again.
struct KeysRefused : std::runtime_error
{
    using std::runtime_error::runtime_error;
};
