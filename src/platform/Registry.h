// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <string>

// The three registry calls that the About window needs, with the results,
// handles and byte buffers of their Win32 counterparts, so that a binding on
// advapi32 is a direct pass-through. Names travel as 8-bit (ANSI) bytes.
class Registry
{
  public:
    using Key = std::uintptr_t;

    static constexpr Key HKeyLocalMachine = 0x80000002u;
    static constexpr Key NullKey = 0;

    static constexpr std::int32_t Success = 0;
    static constexpr std::int32_t FileNotFound = 2;
    static constexpr std::int32_t MoreData = 234;

    static constexpr std::uint32_t KeyRead = 0x20019;

    static constexpr std::uint32_t TypeSz = 1;
    static constexpr std::uint32_t TypeDword = 4;

    virtual ~Registry() = default;

    virtual std::int32_t RegOpenKeyExA(Key root, const std::string &subKey, std::uint32_t options,
                                       std::uint32_t access, Key &result) = 0;
    // data holds dataSize bytes going in; dataSize is the bytes written coming
    // out, or the bytes needed when the result is MoreData.
    virtual std::int32_t RegQueryValueExA(Key key, const std::string &valueName, std::uint32_t &type,
                                          unsigned char *data, std::uint32_t &dataSize) = 0;
    virtual std::int32_t RegCloseKey(Key key) = 0;
};
