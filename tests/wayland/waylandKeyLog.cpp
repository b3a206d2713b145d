// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// A native Wayland window of the tests' own: it asks for the focus, and
// prints one line for each thing it is told, flushed at once:
//   focus | unfocus                 the keyboard came or went
//   key [Ctrl+][Alt+][Shift+][Meta+]NAME   a key pressed, by its keysym's name
//                                   (a modifier only with the key it holds)
//   state [maximized] [fullscreen] [activated]   the compositor's view of it
//   closed                          the compositor let go of it

#include "xdg-shell-client-protocol.h"

#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// Connects to the compositor as a plain client, opens one window and turns the events it receives
// into lines on standard output. Registry events yield the globals, the seat yields a keyboard,
// and the keyboard's keymap and modifier events prepare the state from which a key press is named.
// Resizing runs in two steps: the toplevel's configure stores the size, then the surface's
// configure draws a buffer of that size. Listeners share this struct through their data pointer,
// and their callbacks run inside main's roundtrip and dispatch calls, so nothing is locked.
struct Window
{
    wl_compositor *compositor = nullptr;
    wl_shm *shm = nullptr;
    xdg_wm_base *wmBase = nullptr;
    wl_seat *seat = nullptr;
    wl_keyboard *keyboard = nullptr;
    wl_surface *surface = nullptr;
    xdg_surface *shellSurface = nullptr;
    xdg_toplevel *toplevel = nullptr;
    xkb_context *context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    // Both stay null until a keymap compiles, and are then replaced together, since a state
    // belongs to one keymap.
    xkb_keymap *keymap = nullptr;
    xkb_state *state = nullptr;
    int width = 320;
    int height = 240;
    // No line built from a configure equals "-", so the first one is printed even with no state
    // set.
    std::string lastState = "-";
    bool running = true;
};

void say(const std::string &line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// A plain white buffer: a surface without one is never shown, nor focused.
wl_buffer *whiteBuffer(Window &window)
{
    // XRGB8888 takes four bytes a pixel: 320 by 240 gives a stride of 1280 and a size of 307200
    // bytes.
    const int stride = window.width * 4;
    const int size = stride * window.height;
    const int fd = memfd_create("tolvane-key-log", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, size) != 0)
        return nullptr;
    void *data = mmap(nullptr, static_cast<size_t>(size), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    // The mapping serves only to fill the memory; the bytes stay in the file after munmap.
    if (data != MAP_FAILED) {
        std::memset(data, 0xff, static_cast<size_t>(size));
        munmap(data, static_cast<size_t>(size));
    }
    wl_shm_pool *pool = wl_shm_create_pool(window.shm, fd, size);
    wl_buffer *buffer =
        wl_shm_pool_create_buffer(pool, 0, window.width, window.height, stride, WL_SHM_FORMAT_XRGB8888);
    // The buffer keeps the pool's memory alive, and libwayland duplicated the descriptor when the
    // request was made, so both can go before the buffer is used.
    wl_shm_pool_destroy(pool);
    close(fd);
    return buffer;
}

void keyboard_keymap(void *data, wl_keyboard *, uint32_t format, int32_t fd, uint32_t size)
{
    auto &window = *static_cast<Window *>(data);
    if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1) {
        void *text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (text != MAP_FAILED) {
            xkb_keymap *keymap =
                xkb_keymap_new_from_string(window.context, static_cast<const char *>(text),
                                           XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
            munmap(text, size);
            if (keymap) {
                // Unreferencing null does nothing, so the first keymap takes the same path as a
                // later one. A keymap that fails to compile leaves the old pair in use.
                xkb_state_unref(window.state);
                xkb_keymap_unref(window.keymap);
                window.keymap = keymap;
                window.state = xkb_state_new(keymap);
            }
        }
    }
    // The descriptor belongs to the receiver of the event, so it is closed for an unknown format
    // too.
    close(fd);
}

void keyboard_enter(void *, wl_keyboard *, uint32_t, wl_surface *, wl_array *)
{
    say("focus");
}

void keyboard_leave(void *, wl_keyboard *, uint32_t, wl_surface *)
{
    say("unfocus");
}

// Releases print nothing, and a press before the first keymap is dropped because it cannot be
// named.
void keyboard_key(void *data, wl_keyboard *, uint32_t, uint32_t, uint32_t key, uint32_t pressed)
{
    auto &window = *static_cast<Window *>(data);
    if (pressed != WL_KEYBOARD_KEY_STATE_PRESSED || !window.state)
        return;
    // The name of the key without its modifiers: level one, as on X11.
    const xkb_keysym_t *syms = nullptr;
    // Wayland sends evdev codes, and XKB keycodes are 8 higher: F5 arrives as 63 and is looked up
    // as 71. Layout 0 and level 0 are fixed, so Shift with q still gives "q".
    const int count = xkb_keymap_key_get_syms_by_level(window.keymap, key + 8, 0, 0, &syms);
    // Modifiers are told with the key they hold down, not on their own.
    if (count > 0 && syms[0] >= XKB_KEY_Shift_L && syms[0] <= XKB_KEY_Hyper_R)
        return;
    char name[64] = "none";
    if (count > 0)
        xkb_keysym_get_name(syms[0], name, sizeof name);
    std::string line = "key ";
    const struct
    {
        const char *modifier;
        const char *text;
    } held[] = {{XKB_MOD_NAME_CTRL, "Ctrl+"},
                {XKB_MOD_NAME_ALT, "Alt+"},
                {XKB_MOD_NAME_SHIFT, "Shift+"},
                {XKB_MOD_NAME_LOGO, "Meta+"}};
    // The table's order is the order in the line, as in "key Ctrl+Shift+F5", which the tests
    // compare as exact text. An unknown modifier name returns a negative value, hence the test for
    // more than zero.
    for (const auto &modifier : held)
        if (xkb_state_mod_name_is_active(window.state, modifier.modifier, XKB_STATE_MODS_EFFECTIVE) > 0)
            line += modifier.text;
    say(line + name);
}

// Modifiers follow the compositor's masks, not the key events seen here, so they are right even
// for keys pressed before the focus came.
void keyboard_modifiers(void *data, wl_keyboard *, uint32_t, uint32_t depressed, uint32_t latched,
                        uint32_t locked, uint32_t group)
{
    auto &window = *static_cast<Window *>(data);
    if (window.state)
        xkb_state_update_mask(window.state, depressed, latched, locked, 0, 0, group);
}

// Seat version 5 can send this event, and libwayland aborts on an event whose handler is null, so
// an empty one is needed.
void keyboard_repeatInfo(void *, wl_keyboard *, int32_t, int32_t) {}

const wl_keyboard_listener keyboardListener{keyboard_keymap, keyboard_enter,     keyboard_leave,
                                            keyboard_key,    keyboard_modifiers, keyboard_repeatInfo};

void seat_capabilities(void *data, wl_seat *seat, uint32_t capabilities)
{
    auto &window = *static_cast<Window *>(data);
    // Capabilities can be announced again; the second test keeps one keyboard, so no key is
    // printed twice. A keyboard that appears late is still picked up.
    if ((capabilities & WL_SEAT_CAPABILITY_KEYBOARD) && !window.keyboard) {
        window.keyboard = wl_seat_get_keyboard(seat);
        wl_keyboard_add_listener(window.keyboard, &keyboardListener, &window);
    }
}

void seat_name(void *, wl_seat *, const char *) {}

const wl_seat_listener seatListener{seat_capabilities, seat_name};

void wmBase_ping(void *, xdg_wm_base *base, uint32_t serial)
{
    xdg_wm_base_pong(base, serial);
}

const xdg_wm_base_listener wmBaseListener{wmBase_ping};

// This event closes a configure sequence, so the toplevel's new size is already stored. The
// acknowledgement must precede the commit, and no buffer may be attached before the first
// configure.
void shellSurface_configure(void *data, xdg_surface *surface, uint32_t serial)
{
    auto &window = *static_cast<Window *>(data);
    xdg_surface_ack_configure(surface, serial);
    wl_buffer *buffer = whiteBuffer(window);
    wl_surface_attach(window.surface, buffer, 0, 0);
    wl_surface_damage(window.surface, 0, 0, window.width, window.height);
    wl_surface_commit(window.surface);
}

const xdg_surface_listener shellSurfaceListener{shellSurface_configure};

void toplevel_configure(void *data, xdg_toplevel *, int32_t width, int32_t height, wl_array *states)
{
    auto &window = *static_cast<Window *>(data);
    // Zero leaves the size to the client, which keeps its last one, at first 320 by 240.
    if (width > 0 && height > 0) {
        window.width = width;
        window.height = height;
    }
    bool maximized = false, fullscreen = false, activated = false;
    // The array's size is in bytes, so two states make 8 bytes and two steps.
    for (auto *state = static_cast<uint32_t *>(states->data);
         reinterpret_cast<char *>(state) < static_cast<char *>(states->data) + states->size; ++state) {
        maximized |= *state == XDG_TOPLEVEL_STATE_MAXIMIZED;
        fullscreen |= *state == XDG_TOPLEVEL_STATE_FULLSCREEN;
        activated |= *state == XDG_TOPLEVEL_STATE_ACTIVATED;
    }
    std::string line = "state";
    if (maximized)
        line += " maximized";
    if (fullscreen)
        line += " fullscreen";
    if (activated)
        line += " activated";
    // Configures that change only the size, or repeat the same states, print nothing.
    if (line != window.lastState) {
        window.lastState = line;
        say(line);
    }
}

void toplevel_close(void *data, xdg_toplevel *)
{
    static_cast<Window *>(data)->running = false;
}

// The two null handlers belong to events of later xdg_wm_base versions; binding version 1 keeps
// them from being sent.
const xdg_toplevel_listener toplevelListener{toplevel_configure, toplevel_close, nullptr, nullptr};

void registry_global(void *data, wl_registry *registry, uint32_t name, const char *interface, uint32_t)
{
    auto &window = *static_cast<Window *>(data);
    if (std::strcmp(interface, wl_compositor_interface.name) == 0)
        window.compositor =
            static_cast<wl_compositor *>(wl_registry_bind(registry, name, &wl_compositor_interface, 4));
    else if (std::strcmp(interface, wl_shm_interface.name) == 0)
        window.shm = static_cast<wl_shm *>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0) {
        window.wmBase =
            static_cast<xdg_wm_base *>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
        xdg_wm_base_add_listener(window.wmBase, &wmBaseListener, &window);
    } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && !window.seat) {
        window.seat = static_cast<wl_seat *>(wl_registry_bind(registry, name, &wl_seat_interface, 5));
        wl_seat_add_listener(window.seat, &seatListener, &window);
    }
}

void registry_globalRemove(void *, wl_registry *, uint32_t) {}

const wl_registry_listener registryListener{registry_global, registry_globalRemove};

} // namespace

int main(int argc, char *argv[])
{
    wl_display *display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "waylandKeyLog: no Wayland compositor to connect to\n");
        return 1;
    }
    Window window;
    wl_registry *registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, &window);
    // One roundtrip delivers the globals already on offer; the seat's own events follow in the
    // dispatch loop.
    wl_display_roundtrip(display);
    if (!window.compositor || !window.shm || !window.wmBase || !window.seat) {
        std::fprintf(stderr, "waylandKeyLog: the compositor lacks a compositor, shm, xdg_wm_base or seat\n");
        return 1;
    }
    window.surface = wl_compositor_create_surface(window.compositor);
    window.shellSurface = xdg_wm_base_get_xdg_surface(window.wmBase, window.surface);
    xdg_surface_add_listener(window.shellSurface, &shellSurfaceListener, &window);
    window.toplevel = xdg_surface_get_toplevel(window.shellSurface);
    xdg_toplevel_add_listener(window.toplevel, &toplevelListener, &window);
    // The app_id must match the program's name in the receiver's settings for its own keys to
    // apply.
    xdg_toplevel_set_app_id(window.toplevel, argc > 1 ? argv[1] : "tolvane-key-log");
    xdg_toplevel_set_title(window.toplevel, "Tolvane key log");
    // This first commit carries no buffer: it asks for the first configure, whose handler draws
    // the window.
    wl_surface_commit(window.surface);
    // Dispatch sends pending requests and waits for events; it returns -1 once the connection is
    // lost, so "closed" is printed then as well.
    while (window.running && wl_display_dispatch(display) >= 0) {
    }
    say("closed");
    return 0;
}
