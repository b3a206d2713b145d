// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/wayland/linuxKeyCode.h"

#include <stdexcept>

#include <linux/input-event-codes.h>

namespace {

// The letters by their place on the keyboard, not in the alphabet.
constexpr unsigned letters[26] = {KEY_A, KEY_B, KEY_C, KEY_D, KEY_E, KEY_F, KEY_G, KEY_H, KEY_I,
                                  KEY_J, KEY_K, KEY_L, KEY_M, KEY_N, KEY_O, KEY_P, KEY_Q, KEY_R,
                                  KEY_S, KEY_T, KEY_U, KEY_V, KEY_W, KEY_X, KEY_Y, KEY_Z};
// Listed one by one because the kernel's codes have gaps: KEY_F10 is 68, KEY_F11 is 87 and KEY_F13
// is 183. Index 0 is F1.
constexpr unsigned functionKeys[24] = {KEY_F1,  KEY_F2,  KEY_F3,  KEY_F4,  KEY_F5,  KEY_F6,
                                       KEY_F7,  KEY_F8,  KEY_F9,  KEY_F10, KEY_F11, KEY_F12,
                                       KEY_F13, KEY_F14, KEY_F15, KEY_F16, KEY_F17, KEY_F18,
                                       KEY_F19, KEY_F20, KEY_F21, KEY_F22, KEY_F23, KEY_F24};

} // namespace

// Letters and digits have their ASCII values in Key, so they are found by arithmetic, and the
// remaining keys by the switch. Key C is 67, and 67 - 65 = 2 picks KEY_C from the table.
unsigned linuxKeyCode(Key key)
{
    const auto code = static_cast<unsigned>(key);
    if (code >= static_cast<unsigned>(Key::F1) && code <= static_cast<unsigned>(Key::F24))
        return functionKeys[code - static_cast<unsigned>(Key::F1)];
    if (code >= 'A' && code <= 'Z')
        return letters[code - 'A'];
    // The kernel numbers the digits as they lie on the keyboard, 1 to 9 and then 0: KEY_1 is 2,
    // KEY_9 is 10 and KEY_0 is 11. So 0 needs its own case, while 7 comes out as 2 + 6 = 8.
    if (code == '0')
        return KEY_0;
    if (code >= '1' && code <= '9')
        return KEY_1 + (code - '1');
    switch (key) {
    case Key::Space:
        return KEY_SPACE;
    case Key::Comma:
        return KEY_COMMA;
    case Key::Period:
        return KEY_DOT;
    case Key::Escape:
        return KEY_ESC;
    case Key::Return:
        return KEY_ENTER;
    case Key::Tab:
        return KEY_TAB;
    case Key::Backspace:
        return KEY_BACKSPACE;
    case Key::Insert:
        return KEY_INSERT;
    case Key::Delete:
        return KEY_DELETE;
    case Key::Home:
        return KEY_HOME;
    case Key::End:
        return KEY_END;
    case Key::PageUp:
        return KEY_PAGEUP;
    case Key::PageDown:
        return KEY_PAGEDOWN;
    case Key::Left:
        return KEY_LEFT;
    case Key::Up:
        return KEY_UP;
    case Key::Right:
        return KEY_RIGHT;
    case Key::Down:
        return KEY_DOWN;
    // Play and pause each have a code of their own here, apart from the toggle.
    case Key::MediaPlay:
        return KEY_PLAYCD;
    case Key::MediaPause:
        return KEY_PAUSECD;
    case Key::MediaPlayPause:
        return KEY_PLAYPAUSE;
    case Key::MediaStop:
        return KEY_STOPCD;
    case Key::MediaNext:
        return KEY_NEXTSONG;
    case Key::MediaPrevious:
        return KEY_PREVIOUSSONG;
    case Key::VolumeUp:
        return KEY_VOLUMEUP;
    case Key::VolumeDown:
        return KEY_VOLUMEDOWN;
    case Key::VolumeMute:
        return KEY_MUTE;
    // 0 is reserved in the kernel's list and is no real key, so it can stand for none;
    // sendStroke() turns it into an exception.
    default:
        return 0;
    }
}

// Takes exactly one bit: two bits joined together match no case and give 0.
unsigned linuxModifierCode(unsigned modifierBit)
{
    switch (modifierBit) {
    case KeyModifier::Shift:
        return KEY_LEFTSHIFT;
    case KeyModifier::Control:
        return KEY_LEFTCTRL;
    case KeyModifier::Alt:
        return KEY_LEFTALT;
    case KeyModifier::Meta:
        return KEY_LEFTMETA;
    default:
        return 0;
    }
}

void sendStroke(const KeyStroke &stroke, const std::function<void(unsigned code, bool down)> &send)
{
    // Looked up before anything is sent, so that an unknown key cannot leave a modifier held down.
    const unsigned code = linuxKeyCode(stroke.key);
    if (code == 0)
        throw std::runtime_error("the keyboard has no such key");
    // One slot for each of the four bits tried below, so count cannot run past the end.
    unsigned held[4] = {};
    int count = 0;
    for (const unsigned bit : {KeyModifier::Control, KeyModifier::Alt, KeyModifier::Shift, KeyModifier::Meta})
        if (stroke.modifiers & bit)
            held[count++] = linuxModifierCode(bit);
    // Control and Shift with T gives 29 down, 42 down, 20 down, 20 up, 42 up, 29 up. A modifier
    // has to be down before the key and stay down until the key is up, or the key is read without
    // it.
    for (int i = 0; i < count; ++i)
        send(held[i], true);
    send(code, true);
    send(code, false);
    for (int i = count - 1; i >= 0; --i)
        send(held[i], false);
}
