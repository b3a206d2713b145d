// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/core/XvfbServer.h"

#include "support/core/endsWithItsParent.h"

#include <QElapsedTimer>
#include <QStandardPaths>

// Starts Xvfb and learns from its output which display it took, turning a line such as "3" into
// the name ":3". The name stays empty if the program is missing, exits early or writes no number
// in time. The destructor asks it to terminate, and kills it after five seconds.
XvfbServer::XvfbServer(const QString &screen)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (program.isEmpty())
        return;
    endsWithItsParent(process);
    // -displayfd 1: it writes the display number it took to its output.
    process.start(program, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                            QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"), screen});
    QByteArray out;
    QElapsedTimer timer;
    timer.start();
    // The number may arrive in pieces: without waiting for the line end, "12" could be read as 1.
    while (!out.contains('\n') && timer.elapsed() < 20000 && process.state() != QProcess::NotRunning) {
        process.waitForReadyRead(200);
        out += process.readAllStandardOutput();
    }
    bool ok = false;
    const int number = out.trimmed().toInt(&ok);
    if (ok)
        name = QStringLiteral(":%1").arg(number);
}

XvfbServer::~XvfbServer()
{
    if (process.state() != QProcess::NotRunning) {
        process.terminate();
        if (!process.waitForFinished(5000))
            process.kill();
        process.waitForFinished(5000);
    }
}
