// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Press baselines: one Qt button, captioned and placed like Forward, that
// sends the word to 127.0.0.1 at the port given. The press baselines' window
// has the main window's menu bar (File, Help), whose Alt handling the
// toolkit runs on every key, as it does for the main window.
//   floor  the least a Qt program can do: a QPushButton subclass that sends
//          on a plain blocking socket (TCP_NODELAY) at the mouse release,
//          at its access key (Alt+F) and at Page Down, each before anything
//          repaints; a key then shows the button pushed for 100 ms, as the
//          main window does; the headline baseline of a press
//   stock  a stock QPushButton on the same socket: its clicked() comes
//          after it has repainted, and its access key pushes it for 100 ms
//          (animateClick()) before it clicks, on purpose
//   qt     the stock button on a QTcpSocket that reads whatever arrives into
//          one fixed 128 KiB buffer and drops it: the flood baseline
#include "benchLayout.h"
#include "plainSocket.h"

#include <QApplication>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QShortcut>
#include <QShortcutEvent>
#include <QTcpSocket>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>

namespace {

int fd = -1;

void sendWord()
{
    ::send(fd, benchLayout::word, benchLayout::wordSize, MSG_NOSIGNAL);
}

class FloorButton : public QPushButton
{
  public:
    using QPushButton::QPushButton;

    // A key's press: the word, then the push.
    void press()
    {
        sendWord();
        setDown(true);
        QTimer::singleShot(100, this, [this] { setDown(false); });
    }

  protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && isDown() && hitButton(event->position().toPoint()))
            sendWord();
        QPushButton::mouseReleaseEvent(event);
    }
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::Shortcut && static_cast<QShortcutEvent *>(event)->key() == shortcut()) {
            press();
            return true;
        }
        return QPushButton::event(event);
    }
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc < 3)
        return 2;
    const int port = std::atoi(argv[1]);
    const bool floor = std::strcmp(argv[2], "floor") == 0;
    const bool qtSocket = std::strcmp(argv[2], "qt") == 0;

    QMainWindow window;
    auto *client = new QWidget(&window);
    window.setCentralWidget(client);
    if (!qtSocket) {
        window.menuBar()->addMenu(QStringLiteral("File"))->addAction(QStringLiteral("Exit"));
        window.menuBar()->addMenu(QStringLiteral("Help"))->addAction(QStringLiteral("About"));
    }
    // The client area below the menu bar, as the main window's.
    const int menuHeight = qtSocket ? 0 : window.menuBar()->sizeHint().height();
    window.resize(benchLayout::clientWidth, menuHeight + benchLayout::clientHeight);
    auto *floorButton = floor ? new FloorButton(QStringLiteral("&Forward"), client) : nullptr;
    QPushButton *button = floor ? floorButton : new QPushButton(QStringLiteral("&Forward"), client);
    button->setGeometry(benchLayout::buttonLeft, benchLayout::buttonTop, benchLayout::buttonWidth,
                        benchLayout::buttonHeight);
    QFont font = button->font();
    font.setPointSize(12);
    font.setBold(true);
    button->setFont(font);

    QTcpSocket socket;
    static char buffer[128 * 1024];
    if (qtSocket) {
        QObject::connect(&socket, &QTcpSocket::connected,
                         [&] { socket.setSocketOption(QAbstractSocket::LowDelayOption, 1); });
        QObject::connect(&socket, &QTcpSocket::readyRead, [&] {
            while (socket.read(buffer, sizeof buffer) > 0) {
            }
        });
        QObject::connect(button, &QPushButton::clicked, [&] {
            socket.write(benchLayout::word, benchLayout::wordSize);
            socket.flush();
        });
        socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
    } else {
        fd = plainSocket(port);
        auto *pageDown = new QShortcut(QKeySequence(Qt::Key_PageDown), &window);
        pageDown->setAutoRepeat(false);
        if (floor) {
            QObject::connect(pageDown, &QShortcut::activated, floorButton, &FloorButton::press);
        } else {
            QObject::connect(button, &QPushButton::clicked, &sendWord);
            QObject::connect(pageDown, &QShortcut::activated, button, [button] { button->animateClick(); });
        }
    }
    window.show();
    return app.exec();
}
