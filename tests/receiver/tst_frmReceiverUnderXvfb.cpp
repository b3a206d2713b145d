// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/make/makeLoginStart.h"
#include "platform/x11/X11KeyMaker.h"
#include "receiver/window/frmReceiver.h"
#if defined(TOLVANE_WEB_REMOTE)
#include "platform/ScreenCapture.h"
#include "receiver/core/AllowList.h"
#include "receiver/core/ScreenPictureSetting.h"
#include "receiver/web/PhonePairing.h"
#include "receiver/web/WebRemote.h"
#include "receiver/window/PhonePairingPanel.h"
#include "receiver/window/PresenterConsole.h"
#include "receiver/window/PresenterConsolePanel.h"
#endif
#include "onOwnDesk.h"
#include "support/core/FocusedX11Window.h"
#include "support/core/ReceiverRig.h"
#include "support/core/WindowManagerProcess.h"
#include "support/core/XvfbServer.h"
#include "support/core/spinUntil.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {
XvfbServer *xvfb = nullptr;
WindowManagerProcess *windowManager = nullptr;

// In the namespace of tests/support/core/inOwnNetwork.sh: this computer's
// address on its network, then a remote's on the same network.
QStringList networkAddresses()
{
    if (qEnvironmentVariableIsEmpty("TOLVANE_TEST_OWN_NETWORK"))
        return {};
    return {QStringLiteral("198.51.100.1"), QStringLiteral("198.51.100.2")};
}
} // namespace

// The window on an X server of the test's own, under a real window manager
// with a tray (icewm), beside a window of the test's own that stands for the
// slideshow and holds the keyboard focus.
class tst_frmReceiverUnderXvfb : public QObject
{
    Q_OBJECT

  private slots:
    void initTestCase();
    void init();
    void cleanup();
    void thePromptLeavesTheFocusWhereItWas_data();
    void thePromptLeavesTheFocusWhereItWas();
    void aClickOnThePromptLeavesTheFocusToo();
    void theAddressShownIsOneAPeerCanConnectTo();
    void pauseKeepsTheKeysFromTheSlideshow();
    void closingGoesToTheTrayAndQuitEnds();
    void theTrayComesAfterTheFirstPaintWithTheWindowsState();
    void screenshots();

  private:
    void start(const QHostAddress &address, quint16 port = 0, KeyMaker *keyMaker = nullptr);
    void clickOn(QWidget *widget);
    std::unique_ptr<QTcpSocket> connectFrom(const QString &from);
    QLabel *label(const QString &name) const { return window->findChild<QLabel *>(name); }

    // Asking about strangers; a new one for each test.
    std::unique_ptr<ReceiverRig> rig;
    std::unique_ptr<LoginStart> loginStart = makeLoginStart();
    std::unique_ptr<FocusedX11Window> slideshow;
    std::unique_ptr<frmReceiver> window;
    std::unique_ptr<QTcpSocket> remote;
};

void tst_frmReceiverUnderXvfb::initTestCase()
{
    if (xvfb->display().isEmpty())
        QSKIP(qPrintable(QStringLiteral("no Xvfb to start (install xvfb): ") + xvfb->failure()));
    QVERIFY2(windowManager->isReady(), qPrintable(windowManager->failure()));
}

void tst_frmReceiverUnderXvfb::init()
{
    rig = std::make_unique<ReceiverRig>();
    rig->asking = true;
    slideshow = std::make_unique<FocusedX11Window>(xvfb->display().toStdString());
}

void tst_frmReceiverUnderXvfb::cleanup()
{
    remote.reset();
    window.reset();
    rig.reset();
    slideshow.reset();
}

void tst_frmReceiverUnderXvfb::start(const QHostAddress &address, quint16 port, KeyMaker *keyMaker)
{
    rig->options.address = address;
    rig->options.port = port;
    rig->otherKeys = keyMaker;
    rig->start();
    window = std::make_unique<frmReceiver>(*rig->receiver, *loginStart, QStringLiteral("tolvane-receiver"),
                                           QString());
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // The slideshow is in front again, as it is during a talk.
    slideshow->takeFocus();
    QTRY_VERIFY(slideshow->hasFocus());
}

// To the address and port that the window shows; from wherever the system
// picks when from is empty.
std::unique_ptr<QTcpSocket> tst_frmReceiverUnderXvfb::connectFrom(const QString &from)
{
    return rig->connectFrom(QHostAddress(from), QHostAddress(label(QStringLiteral("lblAddress"))->text()),
                            label(QStringLiteral("lblPort"))->text().section(QLatin1Char(' '), 1).toUShort());
}

void tst_frmReceiverUnderXvfb::thePromptLeavesTheFocusWhereItWas_data()
{
    QTest::addColumn<bool>("prompt");
    QTest::newRow("the prompt") << true;
    // Shows that this window manager does give a new window the focus, so
    // that the prompt keeping away from it means something.
    QTest::newRow("a plain window, for comparison") << false;
}

void tst_frmReceiverUnderXvfb::thePromptLeavesTheFocusWhereItWas()
{
    QFETCH(bool, prompt);
    start(QHostAddress(QStringLiteral("127.0.0.1")));
    QWidget plain;
    QWidget *shown = &plain;
    if (prompt) {
        remote = connectFrom(QStringLiteral("127.0.0.2"));
        QTRY_VERIFY(window->trustPrompt().isVisible());
        shown = &window->trustPrompt();
    } else {
        plain.resize(200, 100);
        plain.show();
    }
    QVERIFY(QTest::qWaitForWindowExposed(shown));
    QVERIFY(slideshow->syncWithWindowManager());
    if (prompt) {
        QVERIFY(slideshow->hasFocus());
        QVERIFY(slideshow->isActive());
        QVERIFY(!window->trustPrompt().isActiveWindow());
    } else {
        QTRY_VERIFY(!slideshow->hasFocus());
    }
}

void tst_frmReceiverUnderXvfb::aClickOnThePromptLeavesTheFocusToo()
{
    start(QHostAddress(QStringLiteral("127.0.0.1")));
    remote = connectFrom(QStringLiteral("127.0.0.2"));
    QTRY_VERIFY(window->trustPrompt().isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(&window->trustPrompt()));
    QVERIFY(slideshow->syncWithWindowManager());
    // Nothing of ours covers it: the tray's notification keeps away.
    clickOn(window->trustPrompt().findChild<QPushButton *>(QStringLiteral("cmdAllowOnce")));
    QTRY_VERIFY(rig->receiver->hasRemote());
    QVERIFY(slideshow->syncWithWindowManager());
    QVERIFY(slideshow->hasFocus());
    // Its words now make keys, and they would go to the slideshow.
    remote->write("command1command2");
    QTRY_COMPARE(rig->keys.made.size(), 2);
}

void tst_frmReceiverUnderXvfb::theAddressShownIsOneAPeerCanConnectTo()
{
    // The namespace's only interface is loopback, with one more address on it
    // that stands for this computer's address on the network.
    const QString network = networkAddresses().value(0);
    if (network.isEmpty())
        QSKIP("not in a network namespace of the test's own (tests/support/core/inOwnNetwork.sh)");
    start(QHostAddress::Any);
    QCOMPARE(label(QStringLiteral("lblAddress"))->text(), network);
    QVERIFY(label(QStringLiteral("lblOtherAddresses"))->text().isEmpty()
            || !label(QStringLiteral("lblOtherAddresses"))->text().contains(QLatin1String("127.0.0.1")));
    remote = connectFrom(QString());
    QCOMPARE(remote->state(), QAbstractSocket::ConnectedState);
    QTRY_COMPARE(rig->receiver->waiting(), QStringList{network});
}

// A real click, through the X server and the window manager.
void tst_frmReceiverUnderXvfb::clickOn(QWidget *widget)
{
    const QPoint middle = widget->mapToGlobal(widget->rect().center());
    QCOMPARE(QApplication::widgetAt(middle), widget);
    slideshow->clickAt(middle.x(), middle.y());
}

// The keys are real ones, made through XTEST, and reach the slideshow.
void tst_frmReceiverUnderXvfb::pauseKeepsTheKeysFromTheSlideshow()
{
    X11KeyMaker xtest;
    start(QHostAddress(QStringLiteral("127.0.0.1")), 0, &xtest);
    remote = connectFrom(QStringLiteral("127.0.0.2"));
    QTRY_VERIFY(window->trustPrompt().isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(&window->trustPrompt()));
    QVERIFY(slideshow->syncWithWindowManager());
    clickOn(window->trustPrompt().findChild<QPushButton *>(QStringLiteral("cmdAllowOnce")));
    QTRY_VERIFY(rig->receiver->hasRemote());
    auto *presses = window->findChild<QListWidget *>(QStringLiteral("lstPresses"));
    auto keysAfter = [&](const QByteArray &words, std::size_t expected) {
        const int before = presses->count();
        slideshow->poll();
        slideshow->keys.clear();
        remote->write(words);
        // Once the window lists them, their keys have left for the server;
        // the server may still be on its way to the slideshow with them.
        const int count = int(words.count("command"));
        const bool listed = spinUntil([&] { return presses->count() >= std::min(before + count, 6); }, 10000);
        spinUntil(
            [&] {
                slideshow->poll();
                return slideshow->keys.size() >= expected;
            },
            expected > 0 ? 5000 : 0);
        return listed ? slideshow->keys : std::vector<std::string>{"(not listed)"};
    };
    QCOMPARE(keysAfter("command2", 1), std::vector<std::string>{"Prior"});
    // Pause, as from the tray icon's menu: no click on the window, whose
    // focus would take the keys.
    window->findChild<QCheckBox *>(QStringLiteral("chkPause"))->setChecked(true);
    QCOMPARE(keysAfter("command2command4", 0), std::vector<std::string>());
    QVERIFY(presses->item(0)->text().endsWith(QLatin1String("Stop: paused: Esc not made")));
    QCOMPARE(remote->state(), QAbstractSocket::ConnectedState);
    window->findChild<QCheckBox *>(QStringLiteral("chkPause"))->setChecked(false);
    QCOMPARE(keysAfter("command4", 1), std::vector<std::string>{"Escape"});
    QVERIFY(slideshow->hasFocus());
}

void tst_frmReceiverUnderXvfb::closingGoesToTheTrayAndQuitEnds()
{
    start(QHostAddress(QStringLiteral("127.0.0.1")));
    // The tray comes once the window is up.
    QTRY_VERIFY(window->tray());
    QVERIFY(window->tray()->isVisible());
    QSignalSpy quit(window.get(), &frmReceiver::quitRequested);
    window->close();
    QTRY_VERIFY(!window->isVisible());
    QVERIFY(!window->isMinimized());
    // Still there, and still asking.
    remote = connectFrom(QStringLiteral("127.0.0.3"));
    QTRY_VERIFY(window->trustPrompt().isVisible());
    QVERIFY(slideshow->syncWithWindowManager());
    QVERIFY(slideshow->hasFocus());
    window->tray()->activated(QSystemTrayIcon::Trigger);
    QTRY_VERIFY(window->isVisible());
    QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("cmdQuit")), Qt::LeftButton);
    QCOMPARE(quit.count(), 1);
    QVERIFY(!window->tray()->isVisible());
}

// The tray is made once the window is up: what changed before, it shows,
// and a remote that asked meanwhile is still asked.
void tst_frmReceiverUnderXvfb::theTrayComesAfterTheFirstPaintWithTheWindowsState()
{
    rig->options.address = QHostAddress(QStringLiteral("127.0.0.1"));
    rig->start();
    window = std::make_unique<frmReceiver>(*rig->receiver, *loginStart, QStringLiteral("tolvane-receiver"),
                                           QString());
    QVERIFY(!window->tray());
    auto *pause = window->findChild<QCheckBox *>(QStringLiteral("chkPause"));
    pause->setChecked(true);
    remote = connectFrom(QStringLiteral("127.0.0.2"));
    QTRY_VERIFY(window->trustPrompt().isVisible());
    QVERIFY(!window->tray());
    window->show();
    QTRY_VERIFY(window->tray());
    QVERIFY(window->tray()->isVisible());
    QVERIFY(window->tray()->toolTip().contains(QLatin1String("paused")));
    QAction *trayPause = nullptr;
    for (QAction *action : window->tray()->contextMenu()->actions())
        if (action->text() == QLatin1String("Pause"))
            trayPause = action;
    QVERIFY(trayPause);
    QVERIFY(trayPause->isChecked());
    trayPause->trigger();
    QVERIFY(!pause->isChecked());
    QVERIFY(!rig->receiver->paused());
    // The prompt still answers, and the remote's words make keys.
    QTest::mouseClick(window->trustPrompt().findChild<QPushButton *>(QStringLiteral("cmdAllowOnce")),
                      Qt::LeftButton);
    QTRY_VERIFY(rig->receiver->hasRemote());
    remote->write("command1");
    QTRY_COMPARE(rig->keys.made.size(), 1);
}

#if defined(TOLVANE_WEB_REMOTE)
namespace {
// Nothing to show: the panel needs no picture for its screenshot.
class NoScreen : public ScreenCapture
{
  public:
    QImage grab() override { return QImage(); }
    FrontWindow front() override { return {}; }
};
} // namespace
#endif

// With TOLVANE_SCREENSHOTS=FOLDER: the window waiting, asking and steered.
void tst_frmReceiverUnderXvfb::screenshots()
{
    const QString out = qEnvironmentVariable("TOLVANE_SCREENSHOTS");
    if (out.isEmpty())
        QSKIP("TOLVANE_SCREENSHOTS is not set");
    QDir().mkpath(out);
    // As a user sees it: the network's addresses and the default port, where
    // the namespace has them.
    const QStringList network = networkAddresses();
    if (network.size() >= 2)
        start(QHostAddress::Any, 50001);
    else
        start(QHostAddress(QStringLiteral("127.0.0.1")));
    window->resize(520, 660);
    QVERIFY(window->grab().save(out + QStringLiteral("/receiver-waiting.png")));
    remote = connectFrom(network.size() >= 2 ? network.at(1) : QStringLiteral("127.0.0.2"));
    QTRY_VERIFY(window->trustPrompt().isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(&window->trustPrompt()));
    QVERIFY(window->trustPrompt().grab().save(out + QStringLiteral("/receiver-prompt.png")));
    QTest::mouseClick(window->trustPrompt().findChild<QPushButton *>(QStringLiteral("cmdAlways")),
                      Qt::LeftButton);
    QTRY_VERIFY(rig->receiver->hasRemote());
    remote->write("command3command1command1command2command1");
    QTRY_COMPARE(rig->keys.made.size(), 5);
    QVERIFY(window->grab().save(out + QStringLiteral("/receiver-steered.png")));
#if defined(TOLVANE_WEB_REMOTE)
    // And pairing a phone, with the QR code that a phone's camera reads.
    // One phone paired already, as the list shows it: its name, when it was
    // paired and when it was last used.
    const QString phonesPath = rig->folder.filePath(QStringLiteral("phones.json"));
    {
        const QDateTime paired = QDateTime::currentDateTimeUtc().addDays(-3);
        QFile file(phonesPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(
            QJsonDocument(
                QJsonObject{
                    {QStringLiteral("phones"),
                     QJsonArray{QJsonObject{
                         {QStringLiteral("id"), QString(32, QLatin1Char('a'))},
                         {QStringLiteral("key"),
                          QString::fromLatin1(QByteArray(32, 'k').toBase64(QByteArray::Base64UrlEncoding))},
                         {QStringLiteral("name"), QStringLiteral("Chrome on Android")},
                         {QStringLiteral("paired"), paired.toString(Qt::ISODate)},
                         {QStringLiteral("lastUsed"), paired.addSecs(3600).toString(Qt::ISODateWithMs)}}}}})
                .toJson());
    }
    PhonePairing pairing(phonesPath);
    QCOMPARE(pairing.phones().size(), 1);
    // The default port only in the namespace, where nothing else holds it.
    WebRemote web(
        network.size() >= 2 ? QHostAddress(network.first()) : QHostAddress::LocalHost,
        network.size() >= 2 ? 50002 : 0, AllowList::localNetworks(), pairing,
        [](const QString &, std::size_t) {}, [](const QString &, const QString &) {});
    web.listen();
    PhonePairingPanel::showIn(*window, web, pairing);
    // And the tick that shows the screen on paired phones, as the receiver
    // adds it after pairing.
    NoScreen screen;
    PresenterConsole console(screen, false);
    ScreenPictureSetting setting;
    PresenterConsolePanel::showIn(*window, console, setting);
    QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("cmdPairPhone")), Qt::LeftButton);
    auto *code = window->findChild<QLabel *>(QStringLiteral("picPairingCode"));
    QTRY_VERIFY(code->isVisible());
    window->resize(700, 740);
    // Laid out before it is taken: the code at its whole size.
    QTRY_COMPARE(code->size(), code->pixmap().size());
    QVERIFY(window->grab().save(out + QStringLiteral("/receiver-pairing.png")));
#endif
}

// The display and its window manager come first: the application opens it.
int main(int argc, char *argv[])
{
    return runOnOwnDesk<tst_frmReceiverUnderXvfb>(argc, argv, QStringLiteral("1024x768x24"), xvfb,
                                                  windowManager);
}

#include "tst_frmReceiverUnderXvfb.moc"
