// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/make/makeKeyMaker.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

#if defined(_WIN32)
#include "platform/win32/SendInputKeyMaker.h"
#else
#if defined(TOLVANE_HAVE_X11)
#include "platform/x11/X11KeyMaker.h"
#endif
#if defined(TOLVANE_HAVE_WAYLAND)
#include "platform/wayland/PortalKeyMaker.h"
#include "platform/wayland/VirtualKeyboardKeyMaker.h"
#endif
#endif

namespace {

// A variable that is set but empty counts as not set: DISPLAY="" gives false, DISPLAY=":0" gives
// true.
[[maybe_unused]] bool isSet(const char *name)
{
    const char *value = std::getenv(name);
    return value && *value;
}

// Either sign is enough. The session type alone can make this true while no compositor is named,
// which is why chooseKeyRoute tests WAYLAND_DISPLAY again afterwards.
[[maybe_unused]] bool isWaylandSession()
{
    const char *session = std::getenv("XDG_SESSION_TYPE");
    // The null test must come first, since a std::string cannot be built from a null pointer.
    return isSet("WAYLAND_DISPLAY") || (session && std::string(session) == "wayland");
}

} // namespace

std::optional<KeyRoute> keyRouteNamed(const std::string &name)
{
    // Compares with keyRouteName, so each spelling is kept in one place. Automatic and SendInput
    // are not in the list: "automatic" gives nullopt just as an unknown name does, and so does
    // "XTEST", because case counts. A new route that users may name has to be added here.
    for (const KeyRoute route : {KeyRoute::Xtest, KeyRoute::Portal, KeyRoute::VirtualKeyboard})
        if (name == keyRouteName(route))
            return route;
    return std::nullopt;
}

std::string keyRouteName(KeyRoute route)
{
    switch (route) {
    case KeyRoute::Automatic:
        return "automatic";
    case KeyRoute::Xtest:
        return "xtest";
    case KeyRoute::Portal:
        return "portal";
    case KeyRoute::VirtualKeyboard:
        return "virtual-keyboard";
    case KeyRoute::SendInput:
        return "sendinput";
    }
    // Reached only by a value that is none of the enumerators.
    return {};
}

// Settles the route from the build, the environment and, under Wayland, questions to the
// compositor and the portal. The order of the tests is the order of preference, and each throw
// carries the reason that the user gets to read.
KeyRoute chooseKeyRoute(KeyRoute requested)
{
#if defined(_WIN32)
    if (requested != KeyRoute::Automatic && requested != KeyRoute::SendInput)
        throw std::runtime_error("on Windows keys are made through SendInput only");
    return KeyRoute::SendInput;
#else
    // A route asked for by name is returned untested, even one that this session or build lacks;
    // makeKeyMaker is where that comes to light.
    if (requested != KeyRoute::Automatic)
        return requested;
    // XTEST under Xwayland reaches X11 programs only: a Wayland session
    // takes the compositor's own route, even where DISPLAY is set.
    if (!isWaylandSession()) {
        if (!isSet("DISPLAY"))
            throw std::runtime_error("there is no X display to make keys on (DISPLAY is not set)");
        return KeyRoute::Xtest;
    }
#if defined(TOLVANE_HAVE_WAYLAND)
    // Only the compositor that this session names: never one found by
    // guessing, nor a portal of a desktop whose compositor is gone.
    if (!isSet("WAYLAND_DISPLAY"))
        throw std::runtime_error(
            "this is a Wayland session without X11 keys, and WAYLAND_DISPLAY is not set, "
            "which names its compositor");
    // The message below reads WAYLAND_DISPLAY without a null test, which holds only because the
    // check above has already thrown when it is not set.
    if (!VirtualKeyboardKeyMaker::reachable())
        throw std::runtime_error("this is a Wayland session without X11 keys, and its compositor \""
                                 + std::string(std::getenv("WAYLAND_DISPLAY"))
                                 + "\" cannot be reached; start the receiver inside the desktop's session");
    // The portal wins where both routes are offered; the virtual keyboard is asked about only
    // after the portal has been ruled out.
    if (PortalKeyMaker::offered())
        return KeyRoute::Portal;
    if (VirtualKeyboardKeyMaker::offered())
        return KeyRoute::VirtualKeyboard;
    // Only the wording depends on DISPLAY: where an X display exists too, the text mentions xtest,
    // which can still be requested by name.
    const std::string session =
        isSet("DISPLAY") ? "this is a Wayland session (XTEST there reaches X11 programs only, "
                           "through --key-maker xtest)"
                         : "this is a Wayland session without X11 (WAYLAND_DISPLAY is set, DISPLAY "
                           "is not)";
    throw std::runtime_error(
        session
        + ", and it offers no way to make keys: the desktop's portal has no RemoteDesktop "
          "(org.freedesktop.portal.RemoteDesktop, on GNOME and KDE Plasma) and the "
          "compositor has no virtual keyboard (zwp_virtual_keyboard_manager_v1, on sway); "
          "log in to an X11 session, or start the receiver with --dry-run");
#else
    throw std::runtime_error("this is a Wayland session without X11 keys, and this receiver is built "
                             "without Wayland's key makers; log in to an X11 session, or start the receiver "
                             "with --dry-run");
#endif
#endif
}

std::vector<std::string> keyRouteNotices(KeyRoute requested)
{
    KeyRoute route = KeyRoute::Automatic;
    try {
        route = chooseKeyRoute(requested);
    } catch (const std::exception &) {
        // makeKeyMaker makes the same choice and throws the same error with its message, so here a
        // failure just means no notices.
        return {};
    }
    const char *desktop = std::getenv("XDG_CURRENT_DESKTOP");
    // Looks for GNOME within the value, because the variable can hold a list separated by colons:
    // "ubuntu:GNOME" matches as well as "GNOME".
    const bool gnome = desktop && std::string(desktop).find("GNOME") != std::string::npos;
    if (route != KeyRoute::Portal || !gnome)
        return {};
    return {
        "GNOME asks you to allow remote interaction each time Tolvane Receiver starts: tick \"Allow remote "
        "interaction\", then Share",
        "GNOME does not say which program is in front: the [Program NAME] keys do not apply here, and the "
        "default keys are used"};
}

std::unique_ptr<KeyMaker> makeKeyMaker(KeyRoute requested)
{
    // Switches on the chosen route, not the requested one, so Automatic has been resolved before
    // any case is compared. An exception from the choice passes straight to the caller.
    switch (chooseKeyRoute(requested)) {
#if defined(_WIN32)
    case KeyRoute::SendInput:
        return std::make_unique<SendInputKeyMaker>();
#else
#if defined(TOLVANE_HAVE_X11)
    case KeyRoute::Xtest:
        // An automatic choice has tested DISPLAY already; this catches xtest requested by name,
        // which chooseKeyRoute lets through untested.
        if (!isSet("DISPLAY"))
            throw std::runtime_error("there is no X display to make keys on (DISPLAY is not set)");
        return std::make_unique<X11KeyMaker>();
#endif
#if defined(TOLVANE_HAVE_WAYLAND)
    case KeyRoute::Portal:
        return std::make_unique<PortalKeyMaker>();
    case KeyRoute::VirtualKeyboard:
        return std::make_unique<VirtualKeyboardKeyMaker>();
#endif
#endif
    // Takes the routes whose cases are compiled out, for example portal in a build without
    // TOLVANE_HAVE_WAYLAND, or sendinput outside Windows.
    default:
        throw std::runtime_error("this receiver is built without the key maker " + keyRouteName(requested));
    }
}
