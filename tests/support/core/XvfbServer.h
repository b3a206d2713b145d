// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QProcess>
#include <QString>

// An X server of the test's own, on a display number that it picks itself,
// stopped by its process id when the test ends, and by the system when the
// test dies first: killed, aborted or timed out.
class XvfbServer
{
  public:
    // screen: WIDTHxHEIGHTxDEPTH.
    explicit XvfbServer(const QString &screen = QStringLiteral("640x480x24"));
    ~XvfbServer();
    XvfbServer(const XvfbServer &) = delete;
    XvfbServer &operator=(const XvfbServer &) = delete;

    // ":3", or empty when no server could be started.
    QString display() const { return name; }
    QString failure() { return QString::fromLocal8Bit(process.readAllStandardError()); }
    qint64 processId() const { return process.processId(); }

  private:
    QProcess process;
    QString name;
};
