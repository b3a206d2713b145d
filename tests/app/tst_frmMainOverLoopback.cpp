// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/qt/QtMessageDisplay.h"
#include "platform/qt/QtSettingsStore.h"
#include "platform/qt/QtTcpClient.h"
#include "support/core/ClosedPort.h"
#include "support/core/LoopbackPeer.h"
#include "support/core/RawPeer.h"
#include "support/core/runUntilIdle.h"
#include "support/widgets/Gesture.h"
#include "support/widgets/MainWindowRig.h"
#include "support/widgets/ModalBoxCatcher.h"
#include "support/widgets/testMain.h"

// The whole window with the real socket, a real peer on loopback and real
// message boxes, driven by mouse and keyboard.
class tst_frmMainOverLoopback : public QObject
{
    Q_OBJECT

  private slots:
    // Qt Test runs init() before and cleanup() after each test function, and for each row of its
    // data, so every row starts with a new window, settings file and peer.
    void init();
    void cleanup();

    void peerDataIsDroppedAndItsCloseReportedOnce();
    void connectsAgainAfterThePeerClosed();
    void aRefusedConnectionChangesNothingUntilACommandIsPressed();
    void leavingWhileConnectedClosesQuietly();

    void eachButtonSendsExactlyItsWord_data();
    void eachButtonSendsExactlyItsWord();
    void pressesFollowEachOtherWithNothingBetween();
    void accessKeysPressTheButtons();
    void disabledButtonsSendNothing();
    void aRefusedPressShowsTheSocketsReasonUnderItsTitle();
    void theWordIsAtThePeerBeforeTheButtonRepaints_data();
    void theWordIsAtThePeerBeforeTheButtonRepaints();
    void aRefusedKeyPressShowsItsBoxBehindThePush_data();
    void aRefusedKeyPressShowsItsBoxBehindThePush();

  private:
    void connectToPeer();
    QPushButton *cmdConnect() const { return rig->button(QStringLiteral("cmdConnect")); }

    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<QtSettingsStore> settings;
    std::unique_ptr<LoopbackPeer> peer;
    std::unique_ptr<ModalBoxCatcher> boxes;
    // Handed to the rig by address. Being a plain member, it lasts through all the tests and
    // outlives each rig.
    QtMessageDisplay realMessages;
    std::unique_ptr<MainWindowRig> rig;
    // Owned by the window; kept to wait for the connection underneath.
    QtTcpClient *client = nullptr;
};

void tst_frmMainOverLoopback::init()
{
    // The settings file lies in a folder of its own, so nothing one test stores is seen by the
    // next.
    folder = std::make_unique<QTemporaryDir>();
    settings = std::make_unique<QtSettingsStore>(folder->filePath(QStringLiteral("settings.ini")));
    peer = std::make_unique<LoopbackPeer>();
    boxes = std::make_unique<ModalBoxCatcher>();
    auto socket = std::make_unique<QtTcpClient>();
    // Taken before the move, which leaves socket null.
    client = socket.get();
    rig = std::make_unique<MainWindowRig>(*settings, std::move(socket), &realMessages);
    rig->window->show();
    // Access keys are matched only in the active window, so the keyboard tests depend on this
    // wait.
    QVERIFY(QTest::qWaitForWindowActive(rig->window.get()));
}

void tst_frmMainOverLoopback::cleanup()
{
    // The rig goes first: it was built on the settings and the socket events still lead to its
    // window. This also destroys the socket, so client must not be used until the next init().
    rig.reset();
    boxes.reset();
    peer.reset();
    settings.reset();
    folder.reset();
}

// Goes through the window as a user would: fills in both boxes, clicks, then waits until both ends
// have the connection. Tests that need to act before the connection is made repeat the first steps
// themselves and leave out the waiting.
void tst_frmMainOverLoopback::connectToPeer()
{
    rig->textBox("txtIP")->setText(peer->host());
    rig->textBox("txtPort")->setText(peer->portText());
    QTest::mouseClick(cmdConnect(), Qt::LeftButton);
    // Compared without waiting: the commands are enabled by the click itself, not by the
    // connection being made.
    QCOMPARE(rig->commandsEnabled(), allCommandsEnabled);
    // The two ends learn of the connection separately, so each is waited for.
    QTRY_VERIFY(peer->hasConnection());
    QTRY_COMPARE(client->State(), SocketState::Connected);
}

void tst_frmMainOverLoopback::peerDataIsDroppedAndItsCloseReportedOnce()
{
    connectToPeer();
    peer->send(QByteArray(256 * 1024, 'z'));
    peer->send("and more");
    QTRY_VERIFY(peer->hasSentAll());
    // That the peer has sent everything does not mean the window has handled it. The pending
    // events are run before the check that no box appeared.
    QVERIFY(runUntilIdle());
    QVERIFY(boxes->seen.isEmpty());
    QCOMPARE(rig->commandsEnabled(), allCommandsEnabled);

    QString commandsWhileOpen;
    // Notes the state of the commands while the box is open. They must still be enabled then, and
    // are disabled only once the box is gone.
    boxes->whileOpen = [&] { commandsWhileOpen = rig->commandsEnabled(); };
    peer->closeConnection();
    QTRY_COMPARE(boxes->seen.size(), 1);
    QCOMPARE(boxes->seen.at(0).text, QStringLiteral("Connection closed."));
    QCOMPARE(boxes->seen.at(0).icon, QMessageBox::Information);
    QCOMPARE(boxes->seen.at(0).title, QStringLiteral("Communications"));
    QCOMPARE(commandsWhileOpen, allCommandsEnabled);
    QTRY_COMPARE(rig->commandsEnabled(), noCommandEnabled);
    QVERIFY(cmdConnect()->isEnabled());
    QVERIFY(!rig->textBox("txtIP")->isEnabled());
    QCOMPARE(rig->textBox("txtPort")->text(), peer->portText());
    // The wait above ends at the first box; running on until idle gives a second report the chance
    // to show itself.
    QVERIFY(runUntilIdle());
    QCOMPARE(boxes->seen.size(), 1);
}

void tst_frmMainOverLoopback::connectsAgainAfterThePeerClosed()
{
    connectToPeer();
    peer->resetConnection();
    // An enabled Connect button is the sign that the window has finished with the lost connection.
    // A click before that would fall on a disabled button and do nothing.
    QTRY_VERIFY(cmdConnect()->isEnabled());
    QTest::mouseClick(cmdConnect(), Qt::LeftButton);
    QTRY_COMPARE(peer->acceptedCount(), 2);
    QTRY_COMPARE(client->State(), SocketState::Connected);
    QTest::mouseClick(rig->command(3), Qt::LeftButton);
    QTRY_COMPARE(peer->received(), QByteArray("command3"));
    // The one box is from the reset; neither connecting again nor the command adds another.
    QCOMPARE(boxes->seen.size(), 1);
}

void tst_frmMainOverLoopback::aRefusedConnectionChangesNothingUntilACommandIsPressed()
{
    rig->textBox("txtIP")->setText(QStringLiteral("127.0.0.1"));
    const ClosedPort closed;
    rig->textBox("txtPort")->setText(QString::number(closed.port()));
    QTest::mouseClick(cmdConnect(), Qt::LeftButton);
    QTRY_COMPARE(client->State(), SocketState::Closed);
    // A missing box proves something only after the pending events have had the chance to open
    // one.
    QVERIFY(runUntilIdle());
    QVERIFY(boxes->seen.isEmpty());
    QCOMPARE(rig->commandsEnabled(), allCommandsEnabled);
    QVERIFY(!cmdConnect()->isEnabled());

    // Pressed twice to show that the reason is given at each press, not just at the first: the
    // first pass expects one box in all, the second expects two.
    for (int press = 0; press < 2; ++press) {
        QTest::mouseClick(rig->command(12), Qt::LeftButton);
        QTRY_COMPARE(boxes->seen.size(), press + 1);
        QCOMPARE(boxes->seen.at(press).title, QStringLiteral("Quit Slideshow"));
        QCOMPARE(boxes->seen.at(press).icon, QMessageBox::Warning);
        // Only the one word is looked for, as the rest of the sentence is the socket's. The whole
        // text is printed if it is missing.
        QVERIFY2(boxes->seen.at(press).text.contains(QStringLiteral("refused")),
                 qPrintable(boxes->seen.at(press).text));
        QCOMPARE(rig->commandsEnabled(), allCommandsEnabled);
    }
}

void tst_frmMainOverLoopback::leavingWhileConnectedClosesQuietly()
{
    connectToPeer();
    rig->window->close();
    QTRY_COMPARE(peer->closedByClientCount(), 1);
    QVERIFY(runUntilIdle());
    QVERIFY(boxes->seen.isEmpty());
    // Closing the window sends no parting word either.
    QVERIFY(peer->received().isEmpty());
}

void tst_frmMainOverLoopback::eachButtonSendsExactlyItsWord_data()
{
    // The buttons are numbered from 1 to 12, as rig->command() takes them.
    QTest::addColumn<int>("button");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("Forward") << 1 << QByteArray::fromHex("636f6d6d616e6431");
    QTest::newRow("Back") << 2 << QByteArray("command2");
    QTest::newRow("Start") << 3 << QByteArray("command3");
    QTest::newRow("Stop") << 4 << QByteArray("command4");
    QTest::newRow("Slower") << 5 << QByteArray("command5");
    QTest::newRow("Faster") << 6 << QByteArray("command6");
    // Here and in the next row the number in the word is not the button's: button 7 sends command8
    // and button 8 sends command7. Making them agree would swap the two commands on the
    // connection.
    QTest::newRow("Music On sends 8") << 7 << QByteArray("command8");
    QTest::newRow("Music Off sends 7") << 8 << QByteArray("command7");
    QTest::newRow("Minimize") << 9 << QByteArray("command9");
    QTest::newRow("Maximize") << 10 << QByteArray("command10");
    QTest::newRow("Normal") << 11 << QByteArray("command11");
    QTest::newRow("Quit Slideshow") << 12 << QByteArray::fromHex("636f6d6d616e643132");
}

void tst_frmMainOverLoopback::eachButtonSendsExactlyItsWord()
{
    QFETCH(int, button);
    QFETCH(QByteArray, bytes);
    connectToPeer();
    QTest::mouseClick(rig->command(button), Qt::LeftButton);
    QTRY_COMPARE(peer->received(), bytes);
    QVERIFY(runUntilIdle());
    // The wait above is satisfied the moment the bytes match. Comparing again once idle catches
    // anything sent after them, such as a line end or the same word a second time.
    QCOMPARE(peer->received(), bytes);
    QVERIFY(boxes->seen.isEmpty());
    QCOMPARE(rig->commandsEnabled(), allCommandsEnabled);
}

void tst_frmMainOverLoopback::pressesFollowEachOtherWithNothingBetween()
{
    connectToPeer();
    // The list has the same button twice in a row, so a press dropped as a repeat would show, and
    // 1 before 10, whose words run together as "command1command10" with no separator.
    for (int button : {2, 2, 1, 10})
        QTest::mouseClick(rig->command(button), Qt::LeftButton);
    QTRY_COMPARE(peer->received(), QByteArray("command2command2command1command10"));
}

void tst_frmMainOverLoopback::accessKeysPressTheButtons()
{
    connectToPeer();
    // The key goes to the window, not to a button; the access key finds its button from there.
    QTest::keyClick(rig->window.get(), Qt::Key_O, Qt::AltModifier);
    QTRY_COMPARE(peer->received(), QByteArray("command7"));
    // The peer keeps all it has received, so each comparison repeats the words before it.
    QTest::keyClick(rig->window.get(), Qt::Key_Q, Qt::AltModifier);
    QTRY_COMPARE(peer->received(), QByteArray("command7command12"));
    // Space presses the button that has the focus.
    rig->command(5)->setFocus();
    // keyClick sends the press and the release, and it is the release of Space that raises Click.
    QTest::keyClick(rig->command(5), Qt::Key_Space);
    QTRY_COMPARE(peer->received(), QByteArray("command7command12command5"));
}

void tst_frmMainOverLoopback::disabledButtonsSendNothing()
{
    // Counts over both stretches in which the commands are disabled: before the first connection,
    // and again after the peer has closed.
    QSignalSpy clicks(rig->command(1), &QPushButton::clicked);
    QTest::mouseClick(rig->command(1), Qt::LeftButton);
    QTest::keyClick(rig->window.get(), Qt::Key_F, Qt::AltModifier);
    connectToPeer();
    peer->closeConnection();
    QTRY_COMPARE(rig->commandsEnabled(), noCommandEnabled);
    QTest::mouseClick(rig->command(1), Qt::LeftButton);
    QTest::keyClick(rig->window.get(), Qt::Key_F, Qt::AltModifier);
    // Lets any push still showing come to its end before the clicks are counted.
    QVERIFY(Gestures::pressesEnded(rig->window.get()));
    QCOMPARE(clicks.count(), 0);
    // A press that got through without a connection would have opened a failure box of its own.
    QCOMPARE(boxes->seen.size(), 1); // the close, and nothing else
}

void tst_frmMainOverLoopback::aRefusedPressShowsTheSocketsReasonUnderItsTitle()
{
    // Pressed before the connection is made: nothing reaches the peer.
    rig->textBox("txtIP")->setText(peer->host());
    rig->textBox("txtPort")->setText(peer->portText());
    QTest::mouseClick(cmdConnect(), Qt::LeftButton);
    // Follows the click on Connect with no wait between, so the event loop has had no turn in
    // which to complete the connection.
    QTest::mouseClick(rig->command(1), Qt::LeftButton);
    QTRY_COMPARE(boxes->seen.size(), 1);
    QCOMPARE(boxes->seen.at(0).title, QStringLiteral("Forward"));
    QCOMPARE(boxes->seen.at(0).icon, QMessageBox::Warning);
    QVERIFY2(boxes->seen.at(0).text.contains(QStringLiteral("still being made")),
             qPrintable(boxes->seen.at(0).text));

    QTRY_COMPARE(client->State(), SocketState::Connected);
    QTest::mouseClick(rig->command(1), Qt::LeftButton);
    // Exactly one word arrives, from the second press: the refused one was dropped, not kept to be
    // sent once the connection was there.
    QTRY_COMPARE(peer->received(), QByteArray("command1"));
    QCOMPARE(boxes->seen.size(), 1);
}

// Both rows press the first command button, one through its access key and one through Page Down.
void tst_frmMainOverLoopback::theWordIsAtThePeerBeforeTheButtonRepaints_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::newRow("access key") << Qt::Key_F << Qt::KeyboardModifiers(Qt::AltModifier);
    QTest::newRow("Page Down, a clicker's key") << Qt::Key_PageDown << Qt::KeyboardModifiers();
}

void tst_frmMainOverLoopback::theWordIsAtThePeerBeforeTheButtonRepaints()
{
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    // A peer that reads without this thread's event loop, so that it can
    // tell what has arrived while the window is still handling the press.
    RawPeer rawPeer;
    rig->textBox("txtIP")->setText(QStringLiteral("127.0.0.1"));
    rig->textBox("txtPort")->setText(QString::number(rawPeer.port()));
    QTest::mouseClick(cmdConnect(), Qt::LeftButton);
    // Accepting needs no event loop here, but the client does: its own state changes only when
    // events run, so that is waited for next.
    const RawPeer::Handle connection = rawPeer.acceptWithin(5000);
    QVERIFY(connection != RawPeer::none);
    QTRY_COMPARE(client->State(), SocketState::Connected);
    // Enabling the commands leaves repaints waiting. They must be over before the filter is
    // installed, or the first paint it sees would be one of those and not the one after the press.
    QVERIFY(runUntilIdle());

    // Looks in at the moment the button is about to paint for the first time after the press, and
    // records what the peer has by then and whether the button is pushed in. The checks wait until
    // the key has been handled.
    struct FirstPaint : QObject
    {
        RawPeer &peer;
        RawPeer::Handle connection;
        bool painted = false;
        QByteArray arrivedBefore;
        bool pushedIn = false;
        FirstPaint(RawPeer &peer, RawPeer::Handle connection)
            : peer(peer)
            , connection(connection)
        {
        }
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::Paint && !painted) {
                painted = true;
                // The cast holds because the filter is installed on a command button and nothing
                // else.
                pushedIn = static_cast<QPushButton *>(watched)->isDown();
                // Asks for 8 bytes, the length of "command1". It is read inside the paint event,
                // so a word sent only after the repaint would be missing.
                arrivedBefore = peer.receiveWithin(connection, 8, 1);
            }
            // Lets the event go on to the button, which still paints itself.
            return false;
        }
    } firstPaint(rawPeer, connection);
    rig->command(1)->installEventFilter(&firstPaint);
    QTest::keyClick(rig->window.get(), key, modifiers);
    // The paint may come during keyClick or in a later turn of the event loop.
    QTRY_VERIFY(firstPaint.painted);
    rig->command(1)->removeEventFilter(&firstPaint);
    QCOMPARE(firstPaint.arrivedBefore, QByteArray("command1"));
    QVERIFY(firstPaint.pushedIn);
    QVERIFY(Gestures::pressesEnded(rig->window.get()));
    QVERIFY(boxes->seen.isEmpty());
    // Closed only after the check for boxes, because the peer's close opens one.
    RawPeer::close(connection);
}

void tst_frmMainOverLoopback::aRefusedKeyPressShowsItsBoxBehindThePush_data()
{
    // Qt Test finds a test's data by the name of the function, so the shared rows are passed on
    // under this name.
    theWordIsAtThePeerBeforeTheButtonRepaints_data();
}

void tst_frmMainOverLoopback::aRefusedKeyPressShowsItsBoxBehindThePush()
{
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    // Pressed before the connection is made: the box tells why, and the
    // button shows the push behind it, not after it.
    rig->textBox("txtIP")->setText(peer->host());
    rig->textBox("txtPort")->setText(peer->portText());
    QTest::mouseClick(cmdConnect(), Qt::LeftButton);
    bool pushedBehindTheBox = false;
    // Read while the box is open: by the time the checks below run, the push may have ended.
    boxes->whileOpen = [&] { pushedBehindTheBox = rig->command(1)->isDown(); };
    QTest::keyClick(rig->window.get(), key, modifiers);
    QTRY_COMPARE(boxes->seen.size(), 1);
    QCOMPARE(boxes->seen.at(0).title, QStringLiteral("Forward"));
    QCOMPARE(boxes->seen.at(0).icon, QMessageBox::Warning);
    QVERIFY(pushedBehindTheBox);
    QVERIFY(Gestures::pressesEnded(rig->window.get()));
    QCOMPARE(boxes->seen.size(), 1);
    // The refused word is not sent later either, and the commands stay enabled for another try.
    QVERIFY(peer->received().isEmpty());
    QCOMPARE(rig->commandsEnabled(), allCommandsEnabled);
}

// The class is declared in a .cpp file, so its moc output has to be included after it.
TOLVANE_TEST_MAIN(tst_frmMainOverLoopback)
#include "tst_frmMainOverLoopback.moc"
