// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/make/makeKeyMaker.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

#if defined(_WIN32)
#include "platform/win32/SendInputKeyMaker.h"
#elif defined(TOLVANE_HAVE_X11)
#include "platform/x11/X11KeyMaker.h"
#endif

namespace {
[[maybe_unused]] bool isSet(const char *name)
{
    const char *value = std::getenv(name);
    return value && *value;
}
} // namespace

std::unique_ptr<KeyMaker> makeKeyMaker()
{
#if defined(_WIN32)
    return std::make_unique<SendInputKeyMaker>();
#elif defined(TOLVANE_HAVE_X11)
    if (!isSet("DISPLAY")) {
        const char *session = std::getenv("XDG_SESSION_TYPE");
        if (isSet("WAYLAND_DISPLAY") || (session && std::string(session) == "wayland"))
            throw std::runtime_error(
                "this is a Wayland session without X11 (WAYLAND_DISPLAY is set, DISPLAY is not): keys can "
                "only "
                "be made through X11; log in to an X11 session, or start the receiver with --dry-run");
        throw std::runtime_error("there is no X display to make keys on (DISPLAY is not set)");
    }
    return std::make_unique<X11KeyMaker>();
#else
    throw std::runtime_error("making keys is not supported on this system");
#endif
}
