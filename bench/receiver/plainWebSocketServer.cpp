// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The plainest browser remote there is, for the benchmark to measure a tap
// against: a QWebSocketServer on 127.0.0.1 whose page sends the bare word,
// and Page Down or Page Up through XTEST for "command1" or "command2". No
// pairing, no trust, no limit, no log. It writes its port, then serves
// until it is stopped.
#include <QCoreApplication>
#include <QHostAddress>
#include <QWebSocket>
#include <QWebSocketServer>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return 1;
    const KeyCode next = XKeysymToKeycode(display, XK_Next);
    const KeyCode prior = XKeysymToKeycode(display, XK_Prior);
    QWebSocketServer server(QStringLiteral("plain"), QWebSocketServer::NonSecureMode);
    if (!server.listen(QHostAddress::LocalHost, 0))
        return 1;
    QObject::connect(&server, &QWebSocketServer::newConnection, &server, [&] {
        while (QWebSocket *socket = server.nextPendingConnection()) {
            QObject::connect(socket, &QWebSocket::textMessageReceived, socket, [=](const QString &word) {
                const KeyCode code = word == QLatin1String("command1")   ? next
                                     : word == QLatin1String("command2") ? prior
                                                                         : 0;
                if (!code)
                    return;
                XTestFakeKeyEvent(display, code, True, CurrentTime);
                XTestFakeKeyEvent(display, code, False, CurrentTime);
                XFlush(display);
            });
            QObject::connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    std::printf("listening on port %d\n", server.serverPort());
    std::fflush(stdout);
    return app.exec();
}
