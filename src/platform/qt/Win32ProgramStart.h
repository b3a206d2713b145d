// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/ProgramStart.h"

// Starting a program on Windows' own, with Windows' description of a failure.
class Win32ProgramStart final : public ProgramStart
{
  public:
    void start(const std::wstring &path, int windowMode) override;
};
