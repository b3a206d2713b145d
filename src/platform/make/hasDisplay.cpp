// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/make/hasDisplay.h"

#include <cstdlib>

namespace {
[[maybe_unused]] bool isSet(const char *name)
{
    const char *value = std::getenv(name);
    return value && *value;
}
} // namespace

bool hasDisplay()
{
#if defined(_WIN32)
    return true;
#else
    return isSet("DISPLAY") || isSet("WAYLAND_DISPLAY");
#endif
}
