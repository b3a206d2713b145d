// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "support/core/WindowManagerProcess.h"
#include "support/core/XvfbServer.h"

#include <QApplication>
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdio>

// Runs a window test on a desk of its own: its Xvfb of the given screen
// ("1280x720x24"), icewm, and a settings folder and session bus that are
// nobody else's. The test reads both through the two pointers it is given.
// Returns 77, CTest's skip, where there is no Xvfb.
template <typename Test>
int runOnOwnDesk(int argc, char *argv[], const QString &screen, XvfbServer *&xvfb,
                 WindowManagerProcess *&windowManager)
{
    QTemporaryDir configHome;
    qputenv("XDG_CONFIG_HOME", configHome.path().toLocal8Bit());
    XvfbServer server(screen);
    xvfb = &server;
    if (server.display().isEmpty()) {
        std::fputs("SKIP: no Xvfb to start (install xvfb)\n", stdout);
        return 77;
    }
    WindowManagerProcess manager(server.display());
    windowManager = &manager;
    // Nor on the session's bus: a tray icon there would show in the user's own panel.
    qputenv("DBUS_SESSION_BUS_ADDRESS",
            ("unix:path=" + configHome.filePath(QStringLiteral("no-bus"))).toLocal8Bit());
    qputenv("DISPLAY", server.display().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    Test test;
    return QTest::qExec(&test, argc, argv);
}
