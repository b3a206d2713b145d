// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/FileTest.h"

class QtFileTest final : public FileTest
{
  public:
    bool normalFileExists(const std::wstring &path) override;
};
