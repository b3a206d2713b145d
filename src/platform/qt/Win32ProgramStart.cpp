// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/qt/Win32ProgramStart.h"

#include "platform/TolvaneError.h"
#include "platform/win32/SystemError.h"
#include "platform/win32/startProgram.h"

#include <QString>

// Hands both arguments on unchanged and rethrows a SystemError as a TolvaneError with the same
// description; any other exception passes through as it is.
void Win32ProgramStart::start(const std::wstring &path, int windowMode)
{
    try {
        win32::startProgram(path, windowMode);
    } catch (const win32::SystemError &error) {
        throw TolvaneError(QString::fromStdWString(error.description()));
    }
}
