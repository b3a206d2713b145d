// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

// An X server of the test's own, on a display number that it picks itself,
// stopped by its process id when the test ends.
class XvfbServer
{
  public:
    explicit XvfbServer(const QString &screen = QStringLiteral("640x480x24"))
    {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (program.isEmpty())
            return;
        // -displayfd 1: it writes the display number it took to its output.
        process.start(program, {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-screen"),
                                QStringLiteral("0"), screen});
        QByteArray out;
        QElapsedTimer timer;
        timer.start();
        while (!out.contains('\n') && timer.elapsed() < 20000 && process.state() != QProcess::NotRunning) {
            process.waitForReadyRead(200);
            out += process.readAllStandardOutput();
        }
        bool ok = false;
        const int number = out.trimmed().toInt(&ok);
        if (ok)
            name = QStringLiteral(":%1").arg(number);
    }
    ~XvfbServer()
    {
        if (process.state() != QProcess::NotRunning) {
            process.terminate();
            if (!process.waitForFinished(5000))
                process.kill();
            process.waitForFinished(5000);
        }
    }

    // ":3", or empty when no server could be started.
    QString display() const { return name; }
    QString failure() { return QString::fromLocal8Bit(process.readAllStandardError()); }

  private:
    QProcess process;
    QString name;
};
