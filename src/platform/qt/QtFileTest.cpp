// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/qt/QtFileTest.h"

#include <QFileInfo>
#include <QString>

bool QtFileTest::normalFileExists(const std::wstring &path)
{
    const QFileInfo info(QString::fromStdWString(path));
    // A folder or a missing path gives false, and so does a hidden file, on Unix one named like
    // ".profile".
    return info.isFile() && !info.isHidden();
}
