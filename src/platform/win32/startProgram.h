// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>

namespace win32 {

// Starts the program at this path, shown with the given ShowWindow mode,
// and returns without waiting for it. The whole path is the program: it is
// never split at blanks, so "C:\Program Files\x.exe" cannot start
// C:\Program.exe. Throws SystemError when Windows cannot start it.
void startProgram(const std::wstring &path, int showMode);

} // namespace win32
