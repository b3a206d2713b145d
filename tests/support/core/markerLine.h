// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "support/core/spinUntil.h"

#include <QFile>
#include <QString>

// The line that markerProgram leaves in "<its path>.ran" once it has run,
// read when it is whole (the program writes it with its line end); empty
// if it never came within the wait.
inline QString markerLine(const QString &ranPath, int milliseconds)
{
    QByteArray line;
    spinUntil(
        [&] {
            QFile ran(ranPath);
            if (!ran.open(QIODevice::ReadOnly))
                return false;
            line = ran.readAll();
            return line.endsWith('\n');
        },
        milliseconds);
    return line.endsWith('\n') ? QString::fromLatin1(line).trimmed() : QString();
}
