// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace win32 {

// A failed Win32 call: its error code and the system's own description of
// it, in the user's language.
class SystemError : public std::runtime_error
{
  public:
    explicit SystemError(std::uint32_t code);

    std::uint32_t code() const noexcept { return errorCode; }
    const std::wstring &description() const noexcept { return text; }

  private:
    SystemError(std::uint32_t code, std::wstring description);

    std::uint32_t errorCode;
    std::wstring text;
};

} // namespace win32
