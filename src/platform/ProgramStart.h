// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>

// Starts a program and returns at once, without waiting for it. The path is
// the program itself, never split at blanks. Throws TolvaneError when it
// cannot be started.
class ProgramStart
{
  public:
    static constexpr int NormalFocus = 1;

    virtual ~ProgramStart() = default;
    virtual void start(const std::wstring &path, int windowMode) = 0;
};
