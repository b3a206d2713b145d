// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/win32/SystemError.h"

#include <windows.h>

namespace win32 {

namespace {

// Turns a Windows error code into an exception that keeps the code and its description, as wide
// text and as UTF-8 for what(). The constructor that gets only a code asks describe() for the
// system's text and hands both to the other one.
std::wstring describe(std::uint32_t code)
{
    wchar_t *buffer = nullptr;
    // With ALLOCATE_BUFFER the system makes the buffer and expects the address of our pointer,
    // hence the cast; LocalFree gives it back. IGNORE_INSERTS leaves placeholders such as %1
    // alone, as there are no arguments to fill them.
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM
                                            | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, code, 0, reinterpret_cast<wchar_t *>(&buffer), 0, nullptr);
    std::wstring text = length > 0 ? std::wstring(buffer, length) : std::wstring();
    LocalFree(buffer);
    // The system ends its descriptions with a line break.
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' '))
        text.pop_back();
    // Keeps the text from ever being empty: a code 12345 unknown to the system reads "System error
    // 12345."
    if (text.empty())
        text = L"System error " + std::to_wstring(code) + L".";
    return text;
}

std::string narrow(const std::wstring &text)
{
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(std::size_t(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), bytes.data(), size, nullptr, nullptr);
    return bytes;
}

} // namespace

SystemError::SystemError(std::uint32_t code)
    : SystemError(code, describe(code))
{
}

// The base is initialized before the members, so narrow() reads the description before it is moved
// into text.
SystemError::SystemError(std::uint32_t code, std::wstring description)
    : std::runtime_error(narrow(description))
    , errorCode(code)
    , text(std::move(description))
{
}

} // namespace win32
