// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>

// Whether a normal file of exactly this name exists: not a folder, not hidden,
// not a system file. May throw TolvaneError for a malformed path.
class FileTest
{
  public:
    virtual ~FileTest() = default;
    virtual bool normalFileExists(const std::wstring &path) = 0;
};
