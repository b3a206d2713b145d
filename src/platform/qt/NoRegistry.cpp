// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/qt/NoRegistry.h"

std::int32_t NoRegistry::RegOpenKeyExA(Key, const std::string &, std::uint32_t, std::uint32_t, Key &result)
{
    // The handle is set even on failure, so the caller never reads an uninitialised one.
    result = NullKey;
    return FileNotFound;
}

std::int32_t NoRegistry::RegQueryValueExA(Key, const std::string &, std::uint32_t &, unsigned char *,
                                          std::uint32_t &)
{
    // Leaves type and dataSize as they were passed in.
    return FileNotFound;
}

std::int32_t NoRegistry::RegCloseKey(Key)
{
    // Closing succeeds for any key, NullKey included.
    return Success;
}
