// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A real window manager with a tray (icewm) on a display that the test
// started, with a home of its own, stopped by its process id.
class WindowManagerProcess
{
  public:
    explicit WindowManagerProcess(const QString &display);
    ~WindowManagerProcess();

    // Running and managing the display.
    bool isReady() const { return ready; }
    QString failure() const { return why; }

  private:
    QTemporaryDir home;
    QProcess process;
    bool ready = false;
    QString why;
};
