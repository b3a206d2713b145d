// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/qt/Win32FileTest.h"

#include "platform/TolvaneError.h"
#include "platform/win32/SystemError.h"
#include "platform/win32/normalFileExists.h"

#include <QString>

// Asks the win32 function of the same name and rethrows its SystemError as a TolvaneError with the
// same description; other exceptions pass through unchanged.
bool Win32FileTest::normalFileExists(const std::wstring &path)
{
    try {
        return win32::normalFileExists(path);
    } catch (const win32::SystemError &error) {
        throw TolvaneError(QString::fromStdWString(error.description()));
    }
}
