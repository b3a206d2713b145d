// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "support/core/endsWithItsParent.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>

// The real tolvane-receiver in a process of its own, with a settings folder
// of the test's own and only the display that the test gives it; it ends
// with the test.
class ReceiverProcess
{
  public:
    explicit ReceiverProcess(const QString &display = QString())
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE"})
            environment.remove(QLatin1String(name));
        if (!display.isEmpty())
            environment.insert(QStringLiteral("DISPLAY"), display);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome.path());
        process.setProcessEnvironment(environment);
        endsWithItsParent(process);
    }
    ~ReceiverProcess()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }

    QString settingsPath() const { return configHome.filePath(QStringLiteral("tolvane-receiver.conf")); }
    void setEnvironment(const QString &name, const QString &value)
    {
        QProcessEnvironment environment = process.processEnvironment();
        environment.insert(name, value);
        process.setProcessEnvironment(environment);
    }

    // The browser remote's default port is one fixed port of this computer:
    // a receiver of a test serves no page unless the test says where, or
    // asks for that default port itself.
    bool defaultWebPort = false;

    // Runs to its end; returns the exit status.
    int run(const QStringList &arguments)
    {
        process.start(QStringLiteral(TOLVANE_RECEIVER_PATH), withWeb(arguments));
        if (!process.waitForFinished(20000))
            return -1;
        out += QString::fromLocal8Bit(process.readAllStandardOutput());
        err += QString::fromLocal8Bit(process.readAllStandardError());
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    // Starts it and waits until it says where it listens; returns the port, or 0.
    quint16 start(const QStringList &arguments)
    {
        process.start(QStringLiteral(TOLVANE_RECEIVER_PATH), withWeb(arguments));
        const QRegularExpression listening(QStringLiteral("listening on port (\\d+)"));
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 20000 && process.state() != QProcess::NotRunning) {
            process.waitForReadyRead(100);
            out += QString::fromLocal8Bit(process.readAllStandardOutput());
            const QRegularExpressionMatch match = listening.match(out);
            if (match.hasMatch())
                return static_cast<quint16>(match.captured(1).toUInt());
        }
        err += QString::fromLocal8Bit(process.readAllStandardError());
        return 0;
    }

    // Everything it has written to its standard output so far.
    QString output()
    {
        out += QString::fromLocal8Bit(process.readAllStandardOutput());
        return out;
    }
    QString errors()
    {
        err += QString::fromLocal8Bit(process.readAllStandardError());
        return err;
    }

    QProcess process;

  private:
    QTemporaryDir configHome;
    QString out;
    QString err;

    QStringList withWeb(QStringList arguments) const
    {
        for (const char *said : {"--web", "--no-web", "--pair"})
            if (arguments.contains(QLatin1String(said)))
                return arguments;
        if (!defaultWebPort)
            arguments << QStringLiteral("--no-web");
        return arguments;
    }
};
