// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/win32/RunKeyLoginStart.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <algorithm>
#include <stdexcept>

namespace {

// Switches a program's start at login on and off through one named value under the current user's
// Run key. The value's presence is the whole state: isOn() looks for it, turnOn() writes it and
// turnOff() deletes it. Nothing is remembered between calls, so each one opens the key afresh and
// closes it again.
const wchar_t *const runKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

std::wstring wide(const std::string &text)
{
    // MultiByteToWideChar treats a length of 0 as an error, so the empty text is answered here.
    if (text.empty())
        return {};
    // The first call has no buffer and only counts the wide characters; the second fills a string
    // of just that size.
    const int length =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring result(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), length);
    return result;
}

// The registry functions return their error instead of setting GetLastError(), so the status is
// handed in.
std::runtime_error failure(const char *what, LONG status)
{
    return std::runtime_error(std::string("the Run key of the registry cannot be ") + what + " (error "
                              + std::to_string(status) + ")");
}

} // namespace

RunKeyLoginStart::RunKeyLoginStart(std::string name)
    : valueName(std::move(name))
{
}

bool RunKeyLoginStart::isOn() const
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, runKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return false;
    // With no type, data or size asked for, this only tests that the value exists. Whatever
    // program it names, it counts as on.
    const LONG status = RegQueryValueExW(key, wide(valueName).c_str(), nullptr, nullptr, nullptr, nullptr);
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

void RunKeyLoginStart::turnOn(const std::string &program)
{
    // Quoted, so that a path with blanks is one program; in Windows' own
    // separators, as every other entry there is written.
    std::wstring path = wide(program);
    std::replace(path.begin(), path.end(), L'/', L'\\');
    const std::wstring command = L"\"" + path + L"\"";
    HKEY key = nullptr;
    // Opens the key, or makes it first when the user has none yet.
    LONG status =
        RegCreateKeyExW(HKEY_CURRENT_USER, runKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr);
    if (status != ERROR_SUCCESS)
        throw failure("opened", status);
    // The size is in bytes and counts the terminating zero: "C:\a.exe" with its quotes is 10
    // characters, so (10 + 1) * 2 = 22.
    status = RegSetValueExW(key, wide(valueName).c_str(), 0, REG_SZ,
                            reinterpret_cast<const BYTE *>(command.c_str()),
                            static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    if (status != ERROR_SUCCESS)
        throw failure("written", status);
}

void RunKeyLoginStart::turnOff()
{
    HKEY key = nullptr;
    LONG status = RegOpenKeyExW(HKEY_CURRENT_USER, runKey, 0, KEY_SET_VALUE, &key);
    // A missing key, like a missing value below, means that it is off already, so turning off
    // twice is no error.
    if (status == ERROR_FILE_NOT_FOUND)
        return;
    if (status != ERROR_SUCCESS)
        throw failure("opened", status);
    status = RegDeleteValueW(key, wide(valueName).c_str());
    RegCloseKey(key);
    if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND)
        throw failure("written", status);
}
