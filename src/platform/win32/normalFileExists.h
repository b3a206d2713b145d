// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>

namespace win32 {

// Whether a file of exactly this name exists that is neither a folder, nor
// hidden, nor a system file: the files a search for normal files gives.
// Throws SystemError for a path the system cannot even look at.
bool normalFileExists(const std::wstring &path);

} // namespace win32
