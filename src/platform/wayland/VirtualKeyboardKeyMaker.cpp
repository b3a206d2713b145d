// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/wayland/VirtualKeyboardKeyMaker.h"

#include "platform/wayland/linuxKeyCode.h"
#include "virtual-keyboard-unstable-v1-client-protocol.h"

#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// Makes keys on a Wayland compositor through a virtual keyboard, over a connection of its own. The
// constructor collects the seat and the manager through the registry callbacks, then builds a US
// keymap and hands it over before the first key. After that press() breaks a stroke into sendKey()
// calls, which only queue requests, and flush() pushes them out. The xkb state must follow each
// key sent, because the modifiers are reported from it. release() is the one teardown, shared by
// the destructor and the constructor's failures.
void registry_global(void *data, wl_registry *registry, std::uint32_t name, const char *interface,
                     std::uint32_t)
{
    auto *maker = static_cast<VirtualKeyboardKeyMaker *>(data);
    // The first seat announced is kept and later ones are passed over. Both objects are bound at
    // version 1, whatever higher version the compositor announces.
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && !maker->seat)
        maker->seat = static_cast<wl_seat *>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    else if (std::strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0 && !maker->manager)
        maker->manager = static_cast<zwp_virtual_keyboard_manager_v1 *>(
            wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
}

// Must be there even though it does nothing: libwayland aborts when an event arrives for a null
// listener entry.
void registry_globalRemove(void *, wl_registry *, std::uint32_t) {}

const wl_registry_listener registryListener{registry_global, registry_globalRemove};

// Serves the error text alone; the connecting itself passes nullptr and leaves the choice of name
// to libwayland.
std::string displayName()
{
    const char *name = std::getenv("WAYLAND_DISPLAY");
    return name && *name ? name : "wayland-0";
}

// The monotonic clock does not jump when the date is set. For example, 12 s and 345678901 ns give
// 12000 + 345 = 12345.
std::uint32_t millisecondsNow()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint32_t>(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

// The keymap goes to the compositor as a file it can map.
int keymapFile(const std::string &text)
{
    // The file has no path and lives as long as a descriptor or a mapping refers to it;
    // MFD_CLOEXEC keeps it out of programs started later.
    const int fd = memfd_create("tolvane-keymap", MFD_CLOEXEC);
    if (fd < 0)
        throw std::runtime_error(std::string("cannot make the keyboard map's file: ") + std::strerror(errno));
    const char *data = text.c_str();
    // The terminating zero is written too, to match the size announced with the keymap: a text of
    // 5 bytes makes a file of 6.
    std::size_t left = text.size() + 1;
    while (left > 0) {
        // write() may take only a part, so data and left move on by what was really written; an
        // interrupted call is simply repeated.
        const ssize_t written = write(fd, data, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            close(fd);
            throw std::runtime_error(std::string("cannot write the keyboard map: ") + std::strerror(errno));
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    // The caller owns the descriptor. Its offset stands at the end, which does not matter to a
    // reader that maps the file.
    return fd;
}

} // namespace

bool VirtualKeyboardKeyMaker::offered()
{
    wl_display *display = wl_display_connect(nullptr);
    if (!display)
        return false;
    struct Found
    {
        bool manager = false;
    } found;
    // Static because libwayland keeps the pointer to the listener and makes no copy. The lambda
    // captures nothing, so that it converts to a plain function pointer; found reaches it through
    // data.
    static const wl_registry_listener lookOnly{
        [](void *data, wl_registry *, std::uint32_t, const char *interface, std::uint32_t) {
            if (std::strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0)
                static_cast<Found *>(data)->manager = true;
        },
        registry_globalRemove};
    wl_registry *registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &lookOnly, &found);
    // The compositor announces its globals in reply to the registry request, and the round trip
    // returns only once those announcements have been handled. Before it, found.manager means
    // nothing.
    const bool answered = wl_display_roundtrip(display) >= 0;
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return answered && found.manager;
}

// A successful connect is the whole test; unlike offered(), it exchanges no messages.
bool VirtualKeyboardKeyMaker::reachable()
{
    wl_display *display = wl_display_connect(nullptr);
    if (!display)
        return false;
    wl_display_disconnect(display);
    return true;
}

// The destructor does not run when a constructor throws, so each failure after the connect calls
// release() before it throws.
VirtualKeyboardKeyMaker::VirtualKeyboardKeyMaker()
{
    display = wl_display_connect(nullptr);
    if (!display)
        throw std::runtime_error("cannot connect to the Wayland compositor \"" + displayName() + "\"");
    registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, this);
    // The round trip has to come first in this condition: it is what runs registry_global() and so
    // fills in manager and seat.
    if (wl_display_roundtrip(display) < 0 || !manager || !seat) {
        // Read before release(), which sets manager to null and would make every failure look like
        // a missing manager.
        const bool noManager = !manager;
        release();
        throw std::runtime_error(noManager ? "the Wayland compositor offers no virtual keyboard "
                                             "(zwp_virtual_keyboard_manager_v1), which is needed to make keys"
                                           : "the Wayland compositor has no seat to make keys on");
    }

    // A US keymap of our own: the keys are sent by their place, and the
    // window in front reads them through this same map.
    context = xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES);
    const xkb_rule_names names{"evdev", "pc105", "us", "", ""};
    // Each step runs only if the one before it succeeded, so the single check of text below covers
    // the context, the keymap and its text.
    keymap = context ? xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS) : nullptr;
    state = keymap ? xkb_state_new(keymap) : nullptr;
    char *text = keymap ? xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1) : nullptr;
    if (!text) {
        release();
        throw std::runtime_error("cannot make a US keyboard map (are the xkb-data files installed?)");
    }
    // xkbcommon hands over malloc'ed memory, hence free. From here on the text is also freed when
    // something below throws.
    const std::unique_ptr<char, decltype(&std::free)> keymapText(text, &std::free);

    // The protocol wants a keymap before any key, so the keyboard gets its map below before
    // sendKey() is first called.
    keyboard = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(manager, seat);
    int fd = -1;
    try {
        fd = keymapFile(keymapText.get());
    } catch (...) {
        release();
        throw;
    }
    zwp_virtual_keyboard_v1_keymap(keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd,
                                   static_cast<std::uint32_t>(std::strlen(keymapText.get()) + 1));
    // libwayland duplicates a descriptor when it queues the request, so ours can be closed before
    // anything has been flushed.
    close(fd);
    // A new keyboard's first key can be lost while the compositor takes it
    // in: a Shift tapped now, before any real key, takes that loss.
    sendKey(linuxModifierCode(KeyModifier::Shift), true);
    // Let go at once, so that the first real stroke starts with no modifier held.
    sendKey(linuxModifierCode(KeyModifier::Shift), false);
    // The requests above have no replies of their own; a refusal comes as a protocol error, which
    // this round trip brings to light.
    if (wl_display_roundtrip(display) < 0) {
        release();
        throw std::runtime_error("the Wayland compositor refused the virtual keyboard");
    }
}

VirtualKeyboardKeyMaker::~VirtualKeyboardKeyMaker()
{
    release();
}

// Works on a half-built object, since it destroys only what exists, and a second call does
// nothing, since the pointers are nulled at the end. The Wayland objects go before the display
// they belong to.
void VirtualKeyboardKeyMaker::release()
{
    if (keyboard)
        zwp_virtual_keyboard_v1_destroy(keyboard);
    if (manager)
        zwp_virtual_keyboard_manager_v1_destroy(manager);
    if (seat)
        wl_seat_destroy(seat);
    if (registry)
        wl_registry_destroy(registry);
    if (display) {
        // The destroy requests are only queued until now; without the flush the disconnect would
        // drop them.
        wl_display_flush(display);
        wl_display_disconnect(display);
    }
    // The xkbcommon unref functions accept null, so these need no checks.
    xkb_state_unref(state);
    xkb_keymap_unref(keymap);
    xkb_context_unref(context);
    keyboard = nullptr;
    manager = nullptr;
    seat = nullptr;
    registry = nullptr;
    display = nullptr;
    state = nullptr;
    keymap = nullptr;
    context = nullptr;
}

void VirtualKeyboardKeyMaker::sendKey(unsigned code, bool down)
{
    // Times must not run backwards, even within one millisecond.
    const std::uint32_t now = millisecondsNow();
    // With lastTime at 5000, a reading of 4999 is sent as 5000 and one of 5003 as 5003.
    lastTime = now > lastTime ? now : lastTime;
    zwp_virtual_keyboard_v1_key(keyboard, lastTime, code,
                                down ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
    // The compositor takes the modifiers' state from us, not from the keys:
    // xkbcommon's key codes are the Linux ones plus 8.
    xkb_state_update_key(state, code + 8, down ? XKB_KEY_DOWN : XKB_KEY_UP);
    // Sent after every key, so that the next key is read with the right modifiers. For the left
    // Control, code 29 goes into the xkb state as 37, and the depressed mask then holds Control
    // until its release.
    zwp_virtual_keyboard_v1_modifiers(keyboard, xkb_state_serialize_mods(state, XKB_STATE_MODS_DEPRESSED),
                                      xkb_state_serialize_mods(state, XKB_STATE_MODS_LATCHED),
                                      xkb_state_serialize_mods(state, XKB_STATE_MODS_LOCKED),
                                      xkb_state_serialize_layout(state, XKB_STATE_LAYOUT_EFFECTIVE));
}

void VirtualKeyboardKeyMaker::flush()
{
    // A full socket is waited for: the compositor reads it soon.
    while (wl_display_flush(display) < 0) {
        // EAGAIN means only that the socket's buffer is full; any other error is taken as the end
        // of the connection.
        if (errno != EAGAIN)
            throw std::runtime_error("the Wayland compositor went away");
        pollfd writable{wl_display_get_fd(display), POLLOUT, 0};
        // The result is not needed: after room, a timeout of one second or a signal, the loop just
        // tries the flush again.
        poll(&writable, 1, 1000);
    }
}

void VirtualKeyboardKeyMaker::press(const KeyStroke &stroke)
{
    // An error on a display is final in libwayland, so it is looked for before more requests are
    // queued.
    if (wl_display_get_error(display) != 0)
        throw std::runtime_error("the Wayland compositor went away");
    // sendStroke() throws for a key without a code before its first send, so no half stroke is
    // left in the queue.
    sendStroke(stroke, [this](unsigned code, bool down) { sendKey(code, down); });
    flush();
}

void VirtualKeyboardKeyMaker::changeWindow(WindowAction action)
{
    windows.change(action);
}

std::vector<std::string> VirtualKeyboardKeyMaker::programInFront()
{
    return windows.programInFront();
}

// The descriptor still belongs to the display: a caller may watch it but must not close it.
int VirtualKeyboardKeyMaker::connectionHandle() const
{
    return wl_display_get_fd(display);
}

void VirtualKeyboardKeyMaker::checkConnection()
{
    // Read what has come without waiting: the compositor sends us nothing
    // but errors and the end of the connection.
    while (wl_display_prepare_read(display) != 0)
        wl_display_dispatch_pending(display);
    // A successful prepare_read must be followed by a read or a cancel. The read does not block
    // when nothing has come, and what it did fetch is only handled by the dispatch after it, so
    // the order counts.
    if (wl_display_read_events(display) < 0 || wl_display_dispatch_pending(display) < 0
        || wl_display_get_error(display) != 0)
        throw std::runtime_error("the Wayland compositor went away");
}
