// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// A Win32 test window as a program of its own, for the browser tests on
// Wine: it comes to the front, says "ready", then writes each key that
// reaches it on a line, named as the X11 test window names them ("Next",
// "Ctrl+Shift+F5"), until it is stopped. With --slide it is a slide too:
// it covers the screen in a colour, takes the next on Page Down, and says
// "colour #rrggbb" each time it has painted a new one.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The colours of the X11 test slide, in its order.
const COLORREF slideColours[] = {RGB(0x1e, 0x50, 0xc8), RGB(0x28, 0xb4, 0x28), RGB(0xe6, 0xc8, 0x1e),
                                 RGB(0x8c, 0x28, 0xb4)};
bool slide = false;
int slideColour = 0;
int toldColour = -1;

std::string keyName(WPARAM key)
{
    switch (key) {
    case VK_NEXT:
        return "Next";
    case VK_PRIOR:
        return "Prior";
    case VK_ESCAPE:
        return "Escape";
    case VK_SPACE:
        return "space";
    case VK_LEFT:
        return "Left";
    case VK_RIGHT:
        return "Right";
    default:
        break;
    }
    if (key >= VK_F1 && key <= VK_F24)
        return "F" + std::to_string(key - VK_F1 + 1);
    char other[16];
    std::snprintf(other, sizeof other, "VK_0x%02X", static_cast<unsigned>(key));
    return other;
}

bool isModifier(WPARAM key)
{
    return key == VK_SHIFT || key == VK_CONTROL || key == VK_MENU || key == VK_LWIN || key == VK_RWIN;
}

void tell(const std::string &line)
{
    std::puts(line.c_str());
    std::fflush(stdout);
}

LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if ((message == WM_KEYDOWN || message == WM_SYSKEYDOWN) && !isModifier(wParam)) {
        std::string name;
        if (GetKeyState(VK_CONTROL) < 0)
            name += "Ctrl+";
        if (GetKeyState(VK_SHIFT) < 0)
            name += "Shift+";
        if (GetKeyState(VK_MENU) < 0)
            name += "Alt+";
        tell(name + keyName(wParam));
        if (slide && wParam == VK_NEXT) {
            slideColour = (slideColour + 1) % int(sizeof slideColours / sizeof slideColours[0]);
            InvalidateRect(window, nullptr, TRUE);
        }
        return 0;
    }
    if (slide && message == WM_PAINT) {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        HBRUSH brush = CreateSolidBrush(slideColours[slideColour]);
        RECT all;
        GetClientRect(window, &all);
        FillRect(dc, &all, brush);
        DeleteObject(brush);
        EndPaint(window, &paint);
        GdiFlush();
        if (toldColour != slideColour) {
            toldColour = slideColour;
            const COLORREF colour = slideColours[slideColour];
            char line[32];
            std::snprintf(line, sizeof line, "colour #%02x%02x%02x", GetRValue(colour), GetGValue(colour),
                          GetBValue(colour));
            tell(line);
        }
        return 0;
    }
    if (message == WM_APPCOMMAND) {
        tell("AppCommand" + std::to_string(GET_APPCOMMAND_LPARAM(lParam)));
        return TRUE;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

int main(int argc, char **argv)
{
    slide = argc > 1 && std::strcmp(argv[1], "--slide") == 0;
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = windowProcedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"TolvaneKeyWatcher";
    if (!RegisterClassW(&windowClass))
        return 1;
    // A slide covers the screen, as a slideshow does.
    const int width = slide ? GetSystemMetrics(SM_CXSCREEN) : 300;
    const int height = slide ? GetSystemMetrics(SM_CYSCREEN) : 200;
    HWND window = CreateWindowExW(0, L"TolvaneKeyWatcher", L"Tolvane key watcher",
                                  slide ? WS_POPUP : WS_OVERLAPPEDWINDOW, slide ? 0 : 10, slide ? 0 : 10,
                                  width, height, nullptr, nullptr, windowClass.hInstance, nullptr);
    if (!window)
        return 1;
    ShowWindow(window, SW_SHOWNORMAL);
    SetForegroundWindow(window);
    SetFocus(window);
    // Ready once it is in front, where the receiver's keys go.
    bool told = false;
    MSG message;
    for (;;) {
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT)
                return 0;
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        if (!told && GetForegroundWindow() == window) {
            tell("ready");
            told = true;
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, told ? INFINITE : 10, QS_ALLINPUT);
    }
}
