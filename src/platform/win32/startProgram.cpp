// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/win32/startProgram.h"

#include "platform/win32/SystemError.h"

#include <windows.h>

namespace win32 {

void startProgram(const std::wstring &path, int showMode)
{
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = static_cast<WORD>(showMode);
    PROCESS_INFORMATION process{};
    // The program sees its own path, quoted, as its command line.
    std::wstring commandLine = L"\"" + path + L"\"";
    if (!CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        throw SystemError(GetLastError());
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}

} // namespace win32
