// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/win32/attachParentConsole.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdio>

namespace {

// A handle that a command prompt's redirection gave us (a file, a pipe).
bool redirected(DWORD which)
{
    const HANDLE handle = GetStdHandle(which);
    // A non-null handle value may still name nothing; its type is then unknown.
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

} // namespace

void attachParentConsole()
{
    // Asked before attaching: AttachConsole may fill these slots with console handles, which would
    // then pass for redirected ones.
    const bool outRedirected = redirected(STD_OUTPUT_HANDLE);
    const bool errRedirected = redirected(STD_ERROR_HANDLE);
    const bool inRedirected = redirected(STD_INPUT_HANDLE);
    if (outRedirected && errRedirected)
        return;
    // Fails when the parent has no console; the streams then stay as they are.
    if (!AttachConsole(ATTACH_PARENT_PROCESS))
        return;
    // Unbuffered, so that each log line shows at once.
    if (!outRedirected && std::freopen("CONOUT$", "w", stdout))
        std::setvbuf(stdout, nullptr, _IONBF, 0);
    if (!errRedirected && std::freopen("CONOUT$", "w", stderr))
        std::setvbuf(stderr, nullptr, _IONBF, 0);
    if (!inRedirected)
        std::freopen("CONIN$", "r", stdin);
}
