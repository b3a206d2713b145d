// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/make/makeLoginStart.h"
#include "receiver/window/frmReceiver.h"
#if defined(TOLVANE_WEB_REMOTE)
#include "pairedWithTheQrCode.h"
#include "receiver/web/PhonePairing.h"
#include "receiver/web/WebRemote.h"
#include "receiver/window/PhonePairingPanel.h"
#endif
#include "onOwnDesk.h"
#include "support/core/FakeKeyMaker.h"
#include "support/core/WindowManagerProcess.h"
#include "support/core/XvfbServer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {
// Brings the receiver's window into one state after another on a small virtual screen and measures
// its widgets against the sizes they ask for. Each test calls start(), which builds a receiver and
// its window over a settings file in a temporary folder; steer() can then add a TCP remote and
// pair() the browser remote's panel. verifyFits() polls misfits(), which describes the first thing
// that does not fit. The two pointers here are shared with main(), which hands them to
// runOnOwnDesk().
XvfbServer *xvfb = nullptr;
WindowManagerProcess *windowManager = nullptr;
} // namespace

// The window on a 1280x720 screen of the test's own under a real window
// manager, at 1x and (QT_SCALE_FACTOR=1.5) at 1.5x, in each of its states:
// it stays on the screen, Quit stays in view, and nothing in it is cut.
class tst_frmReceiverFits : public QObject
{
    Q_OBJECT

  private slots:
    void initTestCase();
    void cleanup();
    void fitsTheScreenInEveryState_data();
    void fitsTheScreenInEveryState();
    void thePairingAddressIsOneLargeLine();

  private:
    void start(const QString &problem);
    void steer();
    void pair(int phones);
    QString misfits() const;
    void verifyFits();

    QTemporaryDir folder;
    FakeKeyMaker keys;
    std::unique_ptr<LoginStart> loginStart = makeLoginStart();
    std::unique_ptr<Receiver> receiver;
    std::unique_ptr<frmReceiver> window;
    std::unique_ptr<QTcpSocket> remote;
#if defined(TOLVANE_WEB_REMOTE)
    std::unique_ptr<PhonePairing> pairing;
    std::unique_ptr<WebRemote> web;
#endif
};

void tst_frmReceiverFits::initTestCase()
{
    // Without a display the whole class is skipped, since a skip in initTestCase() covers every
    // test. With a display, a window manager that is not ready is a failure.
    if (xvfb->display().isEmpty())
        QSKIP(qPrintable(QStringLiteral("no Xvfb to start (install xvfb): ") + xvfb->failure()));
    QVERIFY2(windowManager->isReady(), qPrintable(windowManager->failure()));
}

void tst_frmReceiverFits::cleanup()
{
    // Users go before what they use: the window refers to the receiver, its pairing panel was
    // given web and pairing, and web was given pairing. Leaving this to the members' own
    // destruction would drop web and pairing while the window still exists.
    remote.reset();
    window.reset();
#if defined(TOLVANE_WEB_REMOTE)
    web.reset();
    pairing.reset();
#endif
    receiver.reset();
    // The folder outlives the single test, so its files are removed by hand; phones paired in one
    // row must not turn up in the next. Removing a file that was never made does no harm.
    QFile::remove(folder.filePath(QStringLiteral("tolvane-receiver.conf")));
    QFile::remove(folder.filePath(QStringLiteral("phones.json")));
}

void tst_frmReceiverFits::start(const QString &problem)
{
    QFile file(folder.filePath(QStringLiteral("tolvane-receiver.conf")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Five trusted remotes, the most its list shows without scrolling.
    file.write("[Trusted]\nRemotes=127.0.0.2 127.0.0.3 127.0.0.4 127.0.0.5 192.0.2.200\n");
    // Closing flushes the text to disk before TrustList is given the same path.
    file.close();
    ReceiverOptions options;
    options.address = QHostAddress(QStringLiteral("127.0.0.1"));
    // Port 0 lets the system pick a free port; steer() asks the receiver which one it got.
    options.port = 0;
    receiver = std::make_unique<Receiver>(options, defaultButtonActions(), keys,
                                          [](const QString &, const QString &) {});
    receiver->setTrust(TrustList(folder.filePath(QStringLiteral("tolvane-receiver.conf"))), true);
    receiver->listen();
    window =
        std::make_unique<frmReceiver>(*receiver, *loginStart, QStringLiteral("tolvane-receiver"), problem);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
}

void tst_frmReceiverFits::steer()
{
    remote = std::make_unique<QTcpSocket>();
    QVERIFY(remote->bind(QHostAddress(QStringLiteral("127.0.0.2"))));
    remote->connectToHost(QHostAddress(QStringLiteral("127.0.0.1")), receiver->port());
    QVERIFY(remote->waitForConnected(5000));
    // A connected socket only shows that the system completed the handshake; the receiver takes
    // the connection up in the event loop, which this wait keeps running.
    QTRY_VERIFY(receiver->hasRemote());
    // Eight words in one write, with no separator between them. The list must then hold exactly
    // pressesShown rows, so raising that constant above eight would call for more words here.
    remote->write("command1command2command3command4command5command6command7command8");
    auto *presses = window->findChild<QListWidget *>(QStringLiteral("lstPresses"));
    QTRY_COMPARE(presses->count(), frmReceiver::pressesShown);
}

void tst_frmReceiverFits::pair(int phones)
{
#if defined(TOLVANE_WEB_REMOTE)
    pairing = std::make_unique<PhonePairing>(folder.filePath(QStringLiteral("phones.json")));
    // Pairing comes before the panel is made, so the panel opens with the phones already there.
    // With 3 the names end in 1, 2 and 3; with 0 the loop does nothing and the panel opens without
    // phones.
    for (int i = 0; i < phones; ++i)
        QVERIFY(pairedWithTheQrCode(*pairing, QStringLiteral("Chrome on Android %1").arg(i + 1)));
    web = std::make_unique<WebRemote>(
        QHostAddress(QStringLiteral("127.0.0.1")), 0, AllowList::localNetworks(), *pairing,
        [](const QString &, std::size_t) {}, [](const QString &, const QString &) {});
    web->listen();
    PhonePairingPanel::showIn(*window, *web, *pairing);
    QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("cmdPairPhone")), Qt::LeftButton);
    QTRY_VERIFY(window->findChild<QLabel *>(QStringLiteral("picPairingCode"))->isVisible());
#else
    // A row that asks for pairing has already had its plain window measured by then.
    Q_UNUSED(phones)
    QSKIP("built without the browser remote");
#endif
}

void tst_frmReceiverFits::fitsTheScreenInEveryState_data()
{
    QTest::addColumn<bool>("problem");
    QTest::addColumn<bool>("steered");
    QTest::addColumn<int>("pairing"); // -1: no browser remote; else paired phones
    QTest::newRow("waiting") << false << false << -1;
    QTest::newRow("with a red problem line") << true << false << -1;
    QTest::newRow("steered, its last buttons listed") << false << true << -1;
    QTest::newRow("pairing a phone") << false << false << 0;
    QTest::newRow("pairing, with paired phones") << false << false << 3;
    // Traced through: start() gets the two-line problem text, the window is measured, steer()
    // fills the list, pair(5) opens the panel with five phones, and the window is measured again.
    QTest::newRow("everything at once") << true << true << 5;
}

void tst_frmReceiverFits::fitsTheScreenInEveryState()
{
    QFETCH(bool, problem);
    QFETCH(bool, steered);
    QFETCH(int, pairing);
    start(problem ? QStringLiteral("No keys can be made here: this is a Wayland session without X11 "
                                   "(WAYLAND_DISPLAY is set, DISPLAY is not)\nNo browser remote: the browser "
                                   "remote cannot listen on port 50002 of every address: the port is taken")
                  : QString());
    verifyFits();
    // A failed check inside a helper returns from that helper only, so the result is looked up
    // before each further step, which builds on the one before.
    if (steered && !QTest::currentTestFailed())
        steer();
    if (pairing >= 0 && !QTest::currentTestFailed())
        pair(pairing);
    if (!QTest::currentTestFailed())
        verifyFits();
}

// The address to type stays whole on one line, larger than the words.
void tst_frmReceiverFits::thePairingAddressIsOneLargeLine()
{
    start(QString());
    pair(0);
#if defined(TOLVANE_WEB_REMOTE)
    auto *address = window->findChild<QLabel *>(QStringLiteral("lblPairingAddress"));
    QTRY_VERIFY(address->isVisible());
    QCOMPARE(address->text(), web->typingAddress());
    // A wrapped label may break its text at a hyphen, and the address contains one.
    QVERIFY(!address->wordWrap());
    QVERIFY(address->text().contains(QLatin1Char('-')));
    QVERIFY2(address->width() >= address->sizeHint().width(),
             qPrintable(QStringLiteral("%1 of %2").arg(address->width()).arg(address->sizeHint().width())));
    // With a window font of 10 points, the address needs at least 14.
    QVERIFY(address->font().pointSizeF() >= 1.4 * window->font().pointSizeF());
    verifyFits();
#endif
}

// On the screen's free area; Quit in view; each control at least as large
// as it asks to be, and inside what holds it. Empty when all is so.
QString tst_frmReceiverFits::misfits() const
{
    // The free area leaves out what panels reserve, and the frame includes the window manager's
    // title bar and borders. Both are in scaled units: at 1.5x, 1280x720 pixels leave only about
    // 853x480.
    const QRect area = window->screen()->availableGeometry();
    const QRect frame = window->frameGeometry();
    if (!area.contains(frame))
        return QStringLiteral("the window, %1x%2+%3+%4, is off the screen's %5x%6+%7+%8")
            .arg(frame.width())
            .arg(frame.height())
            .arg(frame.x())
            .arg(frame.y())
            .arg(area.width())
            .arg(area.height())
            .arg(area.x())
            .arg(area.y());
    auto *quit = window->findChild<QPushButton *>(QStringLiteral("cmdQuit"));
    // The button may sit inside nested widgets, so its corner is mapped to window coordinates
    // first; its whole rectangle must lie within the window.
    if (!quit->isVisible()
        || !window->rect().contains(QRect(quit->mapTo(window.get(), QPoint(0, 0)), quit->size())))
        return QStringLiteral("Quit is out of view");
    // Only the width is compared here, because content that is too tall can scroll. Without a
    // scroll area, or with an empty one, the window itself is measured.
    const auto *scroll = window->findChild<QScrollArea *>(QStringLiteral("scrContent"));
    const QWidget *content = scroll && scroll->widget() ? scroll->widget() : window.get();
    if (content->width() < content->minimumSizeHint().width())
        return QStringLiteral("the content is %1 wide, needs %2")
            .arg(content->width())
            .arg(content->minimumSizeHint().width());
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        // Hidden widgets may not have been laid out, and a child that is a window of its own has
        // its position in screen coordinates, which cannot be compared with its parent's
        // rectangle.
        if (!widget->isVisible() || widget->isWindow()
            || !(qobject_cast<QLabel *>(widget) || qobject_cast<QAbstractButton *>(widget)
                 || qobject_cast<QListWidget *>(widget)))
            continue;
        const QString name = widget->objectName().isEmpty()
                                 ? QString::fromLatin1(widget->metaObject()->className())
                                 : widget->objectName();
        // Both rectangles use the parent's coordinates: a control at x 150 and 100 wide ends at
        // 250, and so sticks out of a holder 240 wide.
        if (!widget->parentWidget()->rect().contains(widget->geometry()))
            return name + QStringLiteral(" sticks out of what holds it");
        const QSize wanted = widget->minimumSizeHint();
        if (widget->width() < wanted.width())
            return QStringLiteral("%1 is %2 wide, needs %3")
                .arg(name)
                .arg(widget->width())
                .arg(wanted.width());
        const auto *label = qobject_cast<QLabel *>(widget);
        // A wrapping label needs more height the narrower it is, so it is held to the height for
        // its present width rather than to a fixed hint.
        const int height =
            label && label->wordWrap() ? label->heightForWidth(label->width()) : wanted.height();
        if (widget->height() < height)
            return QStringLiteral("%1 is %2 high, needs %3").arg(name).arg(widget->height()).arg(height);
    }
    return QString();
}

void tst_frmReceiverFits::verifyFits()
{
    // Layout and window manager settle in the event loop, so misfits() is asked repeatedly until
    // it is empty or time runs out. It is asked anew for the message, which thus describes the
    // latest state.
    QTRY_VERIFY2(misfits().isEmpty(), qPrintable(misfits()));
}

// The display and its window manager come first: the application opens it.
int main(int argc, char *argv[])
{
    // The size of a small laptop's screen, or of a projector's.
    return runOnOwnDesk<tst_frmReceiverFits>(argc, argv, QStringLiteral("1280x720x24"), xvfb, windowManager);
}

#include "tst_frmReceiverFits.moc"
