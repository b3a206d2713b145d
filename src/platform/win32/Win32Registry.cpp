// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/win32/Win32Registry.h"

#include <windows.h>

namespace win32 {

namespace {

// The predefined roots are 32-bit values such as 0x80000002 that 64-bit
// Windows sign-extends to 0xFFFFFFFF80000002: only a signed widening makes
// them handles. Keys that Windows opened for us are passed back unchanged.
HKEY toHandle(Registry::Key key)
{
    if (key >= 0x80000000u && key <= 0x800000FFu)
        return reinterpret_cast<HKEY>(static_cast<std::intptr_t>(static_cast<std::int32_t>(key)));
    return reinterpret_cast<HKEY>(key);
}

} // namespace

std::int32_t Win32Registry::RegOpenKeyExA(Key root, const std::string &subKey, std::uint32_t options,
                                          std::uint32_t access, Key &result)
{
    HKEY opened = nullptr;
    const LSTATUS status = ::RegOpenKeyExA(toHandle(root), subKey.c_str(), options, access, &opened);
    if (status == ERROR_SUCCESS)
        result = reinterpret_cast<Key>(opened);
    return status;
}

std::int32_t Win32Registry::RegQueryValueExA(Key key, const std::string &valueName, std::uint32_t &type,
                                             unsigned char *data, std::uint32_t &dataSize)
{
    DWORD valueType = 0;
    DWORD size = dataSize;
    const LSTATUS status =
        ::RegQueryValueExA(toHandle(key), valueName.c_str(), nullptr, &valueType, data, &size);
    type = valueType;
    dataSize = size;
    return status;
}

std::int32_t Win32Registry::RegCloseKey(Key key)
{
    return ::RegCloseKey(toHandle(key));
}

} // namespace win32
