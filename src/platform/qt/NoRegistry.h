// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/Registry.h"

// Stands in where the system has no registry: nothing can be opened.
class NoRegistry final : public Registry
{
  public:
    std::int32_t RegOpenKeyExA(Key root, const std::string &subKey, std::uint32_t options,
                               std::uint32_t access, Key &result) override;
    std::int32_t RegQueryValueExA(Key key, const std::string &valueName, std::uint32_t &type,
                                  unsigned char *data, std::uint32_t &dataSize) override;
    std::int32_t RegCloseKey(Key key) override;
};
