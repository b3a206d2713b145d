// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/qt/QtProgramStart.h"

#include "platform/TolvaneError.h"

#include <QProcess>
#include <QString>

void QtProgramStart::start(const std::wstring &path, int /*windowMode: every new window shows normally here*/)
{
    const QString program = QString::fromStdWString(path);
    if (program.isEmpty())
        throw TolvaneError(QStringLiteral("No program to start."));
    // The whole path is the program: a path with blanks is never split.
    if (!QProcess::startDetached(program, {}))
        throw TolvaneError(QStringLiteral("Cannot start \"%1\".").arg(program));
}
