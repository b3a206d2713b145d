// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Press baselines: one Qt button, captioned and placed like Forward, whose
// click sends the word to 127.0.0.1 at the port given.
//   plain  a stock QPushButton on a plain blocking socket (TCP_NODELAY)
//   qt     the same button on a QTcpSocket that reads whatever arrives into
//          one fixed buffer and drops it: the flood baseline
#include "benchLayout.h"
#include "plainSocket.h"

#include <QApplication>
#include <QPushButton>
#include <QTcpSocket>
#include <QWidget>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc < 3)
        return 2;
    const int port = std::atoi(argv[1]);
    const bool qtSocket = std::strcmp(argv[2], "qt") == 0;

    QWidget window;
    window.resize(benchLayout::clientWidth, benchLayout::clientHeight);
    QPushButton button(QStringLiteral("&Forward"), &window);
    button.setGeometry(benchLayout::buttonLeft, benchLayout::buttonTop, benchLayout::buttonWidth,
                       benchLayout::buttonHeight);
    QFont font = button.font();
    font.setPointSize(12);
    font.setBold(true);
    button.setFont(font);

    QTcpSocket socket;
    static char buffer[64 * 1024];
    if (qtSocket) {
        QObject::connect(&socket, &QTcpSocket::connected,
                         [&] { socket.setSocketOption(QAbstractSocket::LowDelayOption, 1); });
        QObject::connect(&socket, &QTcpSocket::readyRead, [&] {
            while (socket.read(buffer, sizeof buffer) > 0) {
            }
        });
        QObject::connect(&button, &QPushButton::clicked, [&] {
            socket.write(benchLayout::word, benchLayout::wordSize);
            socket.flush();
        });
        socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
    } else {
        const int fd = plainSocket(port);
        QObject::connect(&button, &QPushButton::clicked,
                         [fd] { ::send(fd, benchLayout::word, benchLayout::wordSize, MSG_NOSIGNAL); });
    }
    window.show();
    return app.exec();
}
