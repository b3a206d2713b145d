// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QApplication>
#include <QTemporaryDir>
#include <QtTest>

// The receiver's window tests' main(): never near the user's own settings or
// login entry, never on a display of the session, and never on the session's
// bus, where a tray icon would show in the user's own panel. The window stays
// in the tray when it closes, as in the program.
#define TOLVANE_RECEIVER_TEST_MAIN(TestClass)                                                                \
    int main(int argc, char *argv[])                                                                         \
    {                                                                                                        \
        QTemporaryDir configHome;                                                                            \
        qputenv("XDG_CONFIG_HOME", configHome.path().toLocal8Bit());                                         \
        qputenv("DBUS_SESSION_BUS_ADDRESS",                                                                  \
                ("unix:path=" + configHome.filePath(QStringLiteral("no-bus"))).toLocal8Bit());               \
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))                                                   \
            qputenv("QT_QPA_PLATFORM", "offscreen");                                                         \
        QApplication app(argc, argv);                                                                        \
        QApplication::setQuitOnLastWindowClosed(false);                                                      \
        TestClass test;                                                                                      \
        return QTest::qExec(&test, argc, argv);                                                              \
    }
