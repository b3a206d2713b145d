// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/win32/SendInputKeyMaker.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Makes keys and changes windows on Windows, and names the program in front. press() first offers
// the key to sendAppCommand(), which takes play and pause, and turns any other into one batch of
// SendInput events by way of virtualKeyFor() and keyInput(). changeWindow() works on the window
// that programWindowInFront() accepts, except that Normal first looks at the window Minimize
// remembered. Keys and window changes that cannot be made throw, while programInFront() answers
// failure with an empty list.
WORD virtualKeyFor(Key key)
{
    const auto code = static_cast<unsigned>(key);
    // The codes VK_F1 to VK_F24 follow one another without gaps: F5 is 0x70 + 4 = 0x74.
    if (code >= static_cast<unsigned>(Key::F1) && code <= static_cast<unsigned>(Key::F24))
        return static_cast<WORD>(VK_F1 + (code - static_cast<unsigned>(Key::F1)));
    // Windows uses the ASCII values of capital letters and digits as their virtual-key codes, so A
    // stays 0x41.
    if ((code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9'))
        return static_cast<WORD>(code);
    switch (key) {
    case Key::Space:
        return VK_SPACE;
    case Key::Comma:
        return VK_OEM_COMMA;
    case Key::Period:
        return VK_OEM_PERIOD;
    case Key::Escape:
        return VK_ESCAPE;
    case Key::Return:
        return VK_RETURN;
    case Key::Tab:
        return VK_TAB;
    case Key::Backspace:
        return VK_BACK;
    case Key::Insert:
        return VK_INSERT;
    case Key::Delete:
        return VK_DELETE;
    case Key::Home:
        return VK_HOME;
    case Key::End:
        return VK_END;
    case Key::PageUp:
        return VK_PRIOR;
    case Key::PageDown:
        return VK_NEXT;
    case Key::Left:
        return VK_LEFT;
    case Key::Up:
        return VK_UP;
    case Key::Right:
        return VK_RIGHT;
    case Key::Down:
        return VK_DOWN;
    // Play and pause alone are application commands (see press()).
    case Key::MediaPlayPause:
        return VK_MEDIA_PLAY_PAUSE;
    case Key::MediaStop:
        return VK_MEDIA_STOP;
    case Key::MediaNext:
        return VK_MEDIA_NEXT_TRACK;
    case Key::MediaPrevious:
        return VK_MEDIA_PREV_TRACK;
    case Key::VolumeUp:
        return VK_VOLUME_UP;
    case Key::VolumeDown:
        return VK_VOLUME_DOWN;
    case Key::VolumeMute:
        return VK_VOLUME_MUTE;
    default:
        // No key has the virtual-key code 0; press() checks for it and throws.
        return 0;
    }
}

// The navigation keys share their scan codes with the numeric keypad, and the extended flag is
// what tells the two apart. Without it they could be taken for keypad keys.
bool isExtended(WORD vk)
{
    switch (vk) {
    case VK_INSERT:
    case VK_DELETE:
    case VK_HOME:
    case VK_END:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
    case VK_LWIN:
        return true;
    default:
        return false;
    }
}

INPUT keyInput(WORD vk, bool down)
{
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = vk;
    // The extended flag goes with the press and the release alike: Home is 1 going down and 1 | 2
    // = 3 coming up.
    input.ki.dwFlags = (down ? 0 : KEYEVENTF_KEYUP) | (isExtended(vk) ? KEYEVENTF_EXTENDEDKEY : 0);
    return input;
}

// The keyboard has only the play/pause toggle, which would start music that
// Music Off means to stop. The window in front gets the command itself, and
// passes it on to its parent and the shell's hook, where players listen.
bool sendAppCommand(Key key)
{
    // False sends press() on to the ordinary way through SendInput; true means that the stroke is
    // done.
    if (key != Key::MediaPlay && key != Key::MediaPause)
        return false;
    HWND window = GetForegroundWindow();
    if (!window)
        throw std::runtime_error("no window is in front to take the play or pause command");
    // WM_APPCOMMAND carries the command in the high word of its LPARAM, together with the kind of
    // device it came from; the low word, 0 here, says that no modifier is held.
    const WORD command = key == Key::MediaPlay ? APPCOMMAND_MEDIA_PLAY : APPCOMMAND_MEDIA_PAUSE;
    // Filled in but not looked at: only delivery within 500 ms is checked, not whether the window
    // made use of the command.
    DWORD_PTR result = 0;
    // A window that hangs must not hang us.
    if (!SendMessageTimeoutW(window, WM_APPCOMMAND, reinterpret_cast<WPARAM>(window),
                             MAKELPARAM(0, command | FAPPCOMMAND_KEY), SMTO_ABORTIFHUNG, 500, &result))
        throw std::runtime_error("the window in front did not take the command (error "
                                 + std::to_string(GetLastError()) + ")");
    return true;
}

// A program's own top-level window that is shown and not minimized; never
// the desktop's or the taskbar's, which are in front when nothing else is.
HWND programWindowInFront()
{
    // The window can close at any moment, hence IsWindow. GetAncestor gives back the same handle
    // only for a top-level window, so child windows are turned away.
    HWND window = GetForegroundWindow();
    if (!window || !IsWindow(window) || !IsWindowVisible(window) || IsIconic(window)
        || GetAncestor(window, GA_ROOT) != window || window == GetShellWindow()
        || window == GetDesktopWindow())
        return nullptr;
    // A longer class name is cut to 63 characters, which still cannot match the short names below;
    // if the call fails the name stays empty and matches none.
    wchar_t className[64] = {};
    GetClassNameW(window, className, 64);
    for (const wchar_t *shell : {L"Shell_TrayWnd", L"Shell_SecondaryTrayWnd", L"Progman", L"WorkerW"})
        if (lstrcmpiW(className, shell) == 0)
            return nullptr;
    return window;
}

} // namespace

std::vector<std::string> SendInputKeyMaker::programInFront()
{
    HWND window = GetForegroundWindow();
    DWORD processId = 0;
    if (!window || !GetWindowThreadProcessId(window, &processId))
        return {};
    // The limited right is enough to ask for the path, and Windows grants it for more processes
    // than the full query right, such as elevated ones.
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (!process)
        return {};
    wchar_t path[MAX_PATH] = {};
    // Goes in as the room in characters and comes back as the length. A path that does not fit
    // makes the call fail, which gives an empty list.
    DWORD size = MAX_PATH;
    const BOOL found = QueryFullProcessImageNameW(process, 0, path, &size);
    CloseHandle(process);
    if (!found)
        return {};
    // Moves past each separator in turn and so ends after the last: C:\Office\POWERPNT.EXE leaves
    // POWERPNT.EXE.
    const wchar_t *name = path;
    for (const wchar_t *c = path; *c; ++c)
        if (*c == L'\\' || *c == L'/')
            name = c + 1;
    // Program files are named in ASCII; anything else cannot name a built-in one.
    std::string ascii;
    // A question mark cannot occur in a Windows file name, so a replaced character never makes one
    // name look like another.
    for (const wchar_t *c = name; *c; ++c)
        ascii += *c < 0x80 ? static_cast<char>(*c) : '?';
    return {ascii};
}

void SendInputKeyMaker::press(const KeyStroke &stroke)
{
    // Comes before the lookup, because virtualKeyFor() has no code for play or pause alone and
    // would give 0.
    if (sendAppCommand(stroke.key))
        return;
    const WORD vk = virtualKeyFor(stroke.key);
    if (vk == 0)
        throw std::runtime_error("this key cannot be made on Windows");
    // One table serves both directions: read forwards for the presses and backwards for the
    // releases, so the modifiers come up in reverse order.
    const struct
    {
        unsigned bit;
        WORD vk;
    } held[] = {{KeyModifier::Control, VK_CONTROL},
                {KeyModifier::Alt, VK_MENU},
                {KeyModifier::Shift, VK_SHIFT},
                {KeyModifier::Meta, VK_LWIN}};
    std::vector<INPUT> inputs;
    for (const auto &modifier : held)
        if (stroke.modifiers & modifier.bit)
            inputs.push_back(keyInput(modifier.vk, true));
    inputs.push_back(keyInput(vk, true));
    inputs.push_back(keyInput(vk, false));
    for (auto it = std::rbegin(held); it != std::rend(held); ++it)
        if (stroke.modifiers & it->bit)
            inputs.push_back(keyInput(it->vk, false));
    // All events go in one call, so that the user's own typing cannot fall between them. Control
    // with C makes four: Control down, C down, C up, Control up. A smaller count back means that
    // some were not taken.
    const UINT sent = SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    if (sent != inputs.size())
        throw std::runtime_error("Windows refused the key (SendInput failed, error "
                                 + std::to_string(GetLastError()) + ")");
}

void SendInputKeyMaker::changeWindow(WindowAction action)
{
    HWND window = nullptr;
    // The remembered window counts only while it exists and is still minimized. If it was closed
    // or restored by other means, Normal applies to the window in front.
    if (action == WindowAction::Normal && minimized && IsWindow(static_cast<HWND>(minimized))
        && IsIconic(static_cast<HWND>(minimized)))
        window = static_cast<HWND>(minimized);
    else
        window = programWindowInFront();
    // With nothing in front, to minimize the desktop or the taskbar would
    // lose the window that Normal is to bring back.
    if (!window)
        throw std::runtime_error("no program's window is in front");
    switch (action) {
    case WindowAction::Minimize:
        ShowWindow(window, SW_MINIMIZE);
        // Only the latest window is kept: minimizing a second one replaces the first.
        minimized = window;
        break;
    case WindowAction::Maximize:
        ShowWindow(window, SW_MAXIMIZE);
        break;
    case WindowAction::Normal:
        // SW_RESTORE undoes maximizing as well as minimizing, so Normal also serves a window that
        // was never put away.
        ShowWindow(window, SW_RESTORE);
        // The window brought back is also put in front, to take the keys that follow. Once it is
        // forgotten, the next Normal goes by the window in front again.
        if (window == minimized) {
            SetForegroundWindow(window);
            minimized = nullptr;
        }
        break;
    }
}
