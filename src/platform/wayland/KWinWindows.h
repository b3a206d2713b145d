// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/KeyMaker.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QTemporaryDir>
#include <string>
#include <vector>

// Window changes on KDE Plasma through KWin's scripting over D-Bus, and the
// program in front as KWin tells it: a script of ours stays loaded and says
// each newly active window; each change is a short script of its own.
// KWin's default shortcuts toggle (Meta+PgUp maximizes and restores), so
// they would do the opposite half the time.
class KWinWindows : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.tolvane.KWinWindows")

  public:
    // Whether KWin's scripting is on this bus.
    static bool offered(const QDBusConnection &bus);
    // Throws std::runtime_error when KWin does not take the watching script.
    explicit KWinWindows(const QDBusConnection &bus);
    ~KWinWindows() override;

    // Throws std::runtime_error, and changes nothing, when no program's
    // window is in front.
    void change(WindowAction action);
    // The window's resource class and name, as KWin says them.
    std::vector<std::string> programInFront();

  public slots:
    // Called by our watching script inside KWin.
    Q_SCRIPTABLE void windowActivated(const QString &id, const QString &resourceClass,
                                      const QString &resourceName, bool normal);

  private:
    // Loads and runs a script; a kept one stays loaded until we end.
    void runScript(const QString &name, const QString &text, bool kept);

    QDBusConnection bus;
    QTemporaryDir scripts;
    std::vector<QString> keptScripts;
    int scriptCount = 0;
    // What the watching script last said.
    QString frontId;
    QStringList frontNames;
    bool frontIsProgram = false;
    // The window that Minimize put away, for Normal to bring back.
    QString minimized;
};
