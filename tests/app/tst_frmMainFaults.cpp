// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/qt/QtMessageDisplay.h"
#include "platform/qt/QtSettingsStore.h"
#include "platform/qt/QtTcpClient.h"
#include "support/core/LoopbackPeer.h"
#include "support/core/RawPeer.h"
#include "support/core/spinUntil.h"
#include "support/widgets/MainWindowRig.h"
#include "support/widgets/ModalBoxCatcher.h"
#include "support/widgets/testMain.h"

#include <atomic>
#include <future>

#ifdef Q_OS_WIN
#include <winsock2.h>
#else
#include <sys/socket.h>
#endif

// The whole window with the real socket when the peer or the user's input
// misbehaves; every loop is bounded in count and time.
class tst_frmMainFaults : public QObject
{
    Q_OBJECT

  private slots:
    void init();
    void cleanup();
    void resetMidRunIsReportedOnceAndConnectWorksAgain();
    void aPeerThatNeverReadsGetsTheRefusedSendBox();
    void pressesGetThroughWhileThePeerFloods();
    void thousandConnectCloseCyclesLeakNothing();
    void aHugePortTextGivesAShortOverflowBox();

  private:
    void startRig(bool realBoxes);
    void typeAndConnect(const QString &host, quint16 port);
    QPushButton *cmdConnect() const { return rig->button(QStringLiteral("cmdConnect")); }

    // The members stand in the order in which they depend on each other: the settings file lies in
    // the folder, and the window uses the settings. Destruction runs the other way round.
    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<QtSettingsStore> settings;
    QtMessageDisplay realMessages;
    std::unique_ptr<ModalBoxCatcher> boxes;
    std::unique_ptr<MainWindowRig> rig;
    // Owned by the window; kept to look at the connection underneath.
    QtTcpClient *client = nullptr;
};

// The window is not made here, because each test chooses in startRig() between real message boxes
// and recorded ones.
void tst_frmMainFaults::init()
{
    folder = std::make_unique<QTemporaryDir>();
    settings = std::make_unique<QtSettingsStore>(folder->filePath(QStringLiteral("settings.ini")));
}

// The window goes first, then what it uses, and the folder last, when the settings store no longer
// needs its file. The client pointer dangles after this until startRig() sets it again.
void tst_frmMainFaults::cleanup()
{
    rig.reset();
    boxes.reset();
    settings.reset();
    folder.reset();
}

void tst_frmMainFaults::startRig(bool realBoxes)
{
    auto socket = std::make_unique<QtTcpClient>();
    // The plain pointer is taken before the move, which leaves the unique_ptr empty.
    client = socket.get();
    // The catcher has to be there before a real box opens, since such a box waits for an answer.
    // Without real boxes there is none, and the tests read the rig's recorded messages.
    if (realBoxes)
        boxes = std::make_unique<ModalBoxCatcher>();
    rig = std::make_unique<MainWindowRig>(*settings, std::move(socket), realBoxes ? &realMessages : nullptr);
    rig->window->show();
    QVERIFY(QTest::qWaitForWindowExposed(rig->window.get()));
}

void tst_frmMainFaults::typeAndConnect(const QString &host, quint16 port)
{
    rig->textBox(QStringLiteral("txtIP"))->setText(host);
    rig->textBox(QStringLiteral("txtPort"))->setText(QString::number(port));
    QTest::mouseClick(cmdConnect(), Qt::LeftButton);
}

void tst_frmMainFaults::resetMidRunIsReportedOnceAndConnectWorksAgain()
{
    startRig(true);
    LoopbackPeer peer;
    typeAndConnect(peer.host(), peer.port());
    // The socket is real, so results arrive through the event loop; the QTRY macros keep it
    // running until the value fits or the time is up.
    QTRY_COMPARE(client->State(), SocketState::Connected);
    QTest::mouseClick(rig->command(1), Qt::LeftButton);
    QTRY_COMPARE(peer.received(), QByteArray("command1"));

    peer.resetConnection();
    QTRY_COMPARE(boxes->seen.size(), 1);
    QCOMPARE(boxes->seen.at(0).text, QStringLiteral("Connection closed."));
    // The box is seen while it is still open, and Connect is enabled only after it has closed, so
    // this has to wait as well.
    QTRY_VERIFY(cmdConnect()->isEnabled());
    QCOMPARE(rig->commandsEnabled(), noCommandEnabled);

    QTest::mouseClick(cmdConnect(), Qt::LeftButton);
    QTRY_COMPARE(client->State(), SocketState::Connected);
    QTest::mouseClick(rig->command(2), Qt::LeftButton);
    // The peer gathers what it received over both connections, so the second word stands after the
    // first.
    QTRY_COMPARE(peer.received(), QByteArray("command1command2"));
    QCOMPARE(boxes->seen.size(), 1);
}

void tst_frmMainFaults::aPeerThatNeverReadsGetsTheRefusedSendBox()
{
    startRig(false);
    RawPeer peer(4096);
    typeAndConnect(QStringLiteral("127.0.0.1"), peer.port());
    const RawPeer::Handle accepted = peer.acceptWithin(5000);
    QVERIFY(accepted != RawPeer::none);
    QTRY_COMPARE(client->State(), SocketState::Connected);
    const int sendBuffer = 4096;
    // With a small send buffer the system takes less off the client's hands, so the unsent data
    // piles up there and reaches its limit sooner.
    setsockopt(client->socketDescriptor(), SOL_SOCKET, SO_SNDBUF, reinterpret_cast<const char *>(&sendBuffer),
               sizeof sendBuffer);

    // Presses until the bound; each press is one word, and there is a box
    // as soon as one is refused.
    int presses = 0;
    // The bound of 400000 presses at 8 bytes each is 3200000 bytes; it ends the loop if no press
    // is ever refused.
    while (rig->messages.shown.isEmpty() && presses < 400000) {
        rig->command(1)->click();
        ++presses;
    }
    QCOMPARE(rig->messages.shown.size(), 1);
    // Each press sends the 8 bytes of \"command1\", so a refusal before the total passes the limit
    // would have come too early.
    QVERIFY2(qint64(presses) * 8 > QtTcpClient::unsentLimit, qPrintable(QString::number(presses)));
    QCOMPARE(rig->messages.shown.at(0).title, QStringLiteral("Forward"));
    QCOMPARE(rig->messages.shown.at(0).icon, MessageIcon::Exclamation);
    QVERIFY2(rig->messages.shown.at(0).prompt.contains(QStringLiteral("stopped reading")),
             qPrintable(rig->messages.shown.at(0).prompt));
    // A refused send is not a lost connection: the commands stay on.
    QCOMPARE(rig->commandsEnabled(), allCommandsEnabled);
    RawPeer::close(accepted);
}

void tst_frmMainFaults::pressesGetThroughWhileThePeerFloods()
{
    startRig(false);
    RawPeer peer;
    typeAndConnect(QStringLiteral("127.0.0.1"), peer.port());
    const RawPeer::Handle accepted = peer.acceptWithin(5000);
    QVERIFY(accepted != RawPeer::none);
    QTRY_COMPARE(client->State(), SocketState::Connected);

    // 256 MiB from a thread of its own; it finishes only if we drain it all.
    constexpr qint64 floodBytes = qint64(256) * 1024 * 1024;
    // The flag and the counter are shared between the flooding thread and this one, hence atomic.
    std::atomic<bool> stop{false};
    std::atomic<qint64> flooded{0};
    auto flood = std::async(std::launch::async, [&] {
        const QByteArray piece(64 * 1024, '\xa5');
        qint64 sent = 0;
        while (sent < floodBytes && !stop) {
            const auto n = ::send(accepted, piece.constData(), int(piece.size()), 0);
            if (n <= 0)
                break;
            sent += n;
            flooded = sent;
        }
        return sent;
    });
    constexpr int presses = 100;
    // The words are read on another thread while the first one sends on the same connection. It
    // expects 100 * 8 = 800 bytes.
    auto words =
        std::async(std::launch::async, [&] { return peer.receiveWithin(accepted, presses * 8, 30000); });
    for (int press = 0; press < presses; ++press) {
        QTest::mouseClick(rig->command(1), Qt::LeftButton);
        // Between two presses the window takes in more of the flood.
        const qint64 before = flooded;
        // The wait runs the event loop, in which the window takes in data. It ends when the
        // counter has moved on, or when the flood is over, since the counter would then never move
        // again.
        QVERIFY(spinUntil(
            [&] {
                return flooded > before
                       || flood.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
            },
            30000));
    }
    const bool drained = spinUntil(
        [&] { return flood.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 60000);
    // The flag is set before the check because a failed QVERIFY returns at once, and the future's
    // destructor then waits for the thread. The sending loop ends when it next looks at the flag.
    stop = true;
    QVERIFY(drained);
    QCOMPARE(flood.get(), floodBytes);
    QCOMPARE(words.get(), QByteArray("command1").repeated(presses));
    QVERIFY(rig->messages.shown.isEmpty());
    RawPeer::close(accepted);
}

void tst_frmMainFaults::thousandConnectCloseCyclesLeakNothing()
{
    startRig(false);
    LoopbackPeer peer;
    rig->textBox(QStringLiteral("txtIP"))->setText(peer.host());
    rig->textBox(QStringLiteral("txtPort"))->setText(peer.portText());
    // The count is taken with the window open and the peer listening, so their descriptors are in
    // both counts and only those of the cycles can make a difference.
    const int before = openDescriptorCount();
    for (int cycle = 0; cycle < 1000; ++cycle) {
        cmdConnect()->click();
        // Both ends must be ready: the client may be connected before the peer has accepted, and
        // the peer would then have no connection to close.
        QVERIFY2(spinUntil([&] { return client->State() == SocketState::Connected && peer.hasConnection(); }),
                 qPrintable(QStringLiteral("cycle %1").arg(cycle)));
        peer.closeConnection();
        QVERIFY(spinUntil([&] { return cmdConnect()->isEnabled(); }));
        // Exactly one message for each cycle: after cycle 0 there is 1, after cycle 999 there are
        // 1000.
        QCOMPARE(rig->messages.shown.size(), cycle + 1);
    }
    QCOMPARE(peer.acceptedCount(), 1000);
    // Objects given to deleteLater() are freed only when this event is delivered; until then they
    // could still hold descriptors and spoil the count.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // A negative count means the system gives none. The skip stands this late so that the cycles
    // themselves are tested there too.
    if (before < 0)
        QSKIP("This system cannot count its open descriptors.");
    QCOMPARE(openDescriptorCount(), before);
}

void tst_frmMainFaults::aHugePortTextGivesAShortOverflowBox()
{
    startRig(false);
    const QString digits(100000, u'9');
    rig->textBox(QStringLiteral("txtIP"))->setText(QStringLiteral("127.0.0.1"));
    rig->textBox(QStringLiteral("txtPort"))->setText(digits);
    QTest::mouseClick(cmdConnect(), Qt::LeftButton);
    QCOMPARE(rig->messages.shown.size(), 1);
    const QString prompt = rig->messages.shown.at(0).prompt;
    // The box may quote the start of the text but not all 100000 digits: it stays under 100
    // characters and still shows the first ten. The failure output is cut to 200 characters for
    // the same reason.
    QVERIFY2(prompt.size() < 100, qPrintable(prompt.left(200)));
    QVERIFY(prompt.contains(QStringLiteral("Overflow")));
    QVERIFY(prompt.contains(digits.left(10)));
    QVERIFY(cmdConnect()->isEnabled());
    QVERIFY(rig->textBox(QStringLiteral("txtPort"))->isEnabled());
}

TOLVANE_TEST_MAIN(tst_frmMainFaults)
#include "tst_frmMainFaults.moc"
