// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/FileTest.h"

// The file test on Windows' own, with Windows' descriptions of its failures.
class Win32FileTest final : public FileTest
{
  public:
    bool normalFileExists(const std::wstring &path) override;
};
