// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <vector>

// A Wayland desktop of the test's own, headless and without an X server:
// a D-Bus session bus, a runtime folder and a home, the compositor, and on
// KDE the RemoteDesktop portal. Everything it starts ends with it, by pid.
class WaylandDesktop
{
  public:
    enum class Kind { Sway, Kde, Gnome };
    explicit WaylandDesktop(Kind kind);
    ~WaylandDesktop();
    WaylandDesktop(const WaylandDesktop &) = delete;
    WaylandDesktop &operator=(const WaylandDesktop &) = delete;

    // Starts it and waits until it takes clients; false, with failure()
    // saying why, when it cannot run here at all.
    bool start();
    QString failure() const { return problem; }
    // Whether it failed for a program that is not installed, rather than
    // one that would not start.
    bool notInstalled() const { return missing; }

    // What a client of this desktop needs: its display, bus and runtime folder.
    QProcessEnvironment clientEnvironment() const;
    // The route --key-maker takes on this desktop.
    QString keyRoute() const
    {
        return kind == Kind::Sway ? QStringLiteral("virtual-keyboard") : QStringLiteral("portal");
    }

    // GNOME asks the user at each session's start: answers its dialog
    // through AT-SPI, allowing or refusing, once it shows. Returns at once;
    // answered() waits for the answer and says whether it was given.
    void answerDialog(bool allow);
    bool answered();

    // Ends the compositor or the portal, as a crash would.
    void killCompositor();
    void killPortal();

  private:
    QProcess &launch(const QString &program, const QStringList &arguments,
                     const QProcessEnvironment &environment, const QString &logName);
    bool startBus();
    bool startSway();
    bool startKwin();
    bool startKdePortal();
    bool startMutter();
    bool startGnomePortal();
    // A portals folder with only this desktop's backend in it.
    QString portalsOnly(const QString &backend);
    // Waits until a name is owned on the desktop's bus.
    bool awaitBusName(const QString &name, int milliseconds);
    bool fail(const QString &why, bool notInstalled = false);

    Kind kind;
    QTemporaryDir folder;
    QString runtimeDir;
    QString busAddress;
    QString display;
    QString swaySocket;
    QString problem;
    bool missing = false;
    std::vector<std::unique_ptr<QProcess>> processes;
    QProcess *compositor = nullptr;
    QProcess *portal = nullptr;
    QProcess *answerer = nullptr;
};
