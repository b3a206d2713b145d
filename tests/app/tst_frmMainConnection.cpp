// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/widgets/MainWindowRig.h"
#include "support/widgets/testMain.h"

// Connect and the socket's events, step by step, through the real window and
// a socket that records what is asked of it.
class tst_frmMainConnection : public QObject
{
    Q_OBJECT

  private slots:
    void init();
    void cleanup();
    void connectHandsOverHostAndPortThenEnablesTheCommands();
    void connectClosesAnOpenSocketFirst();
    void failedConnect_data();
    void failedConnect();
    void portOverflowLeavesTheBoxesForCorrection();
    void closeByThePeerIsReportedOnce();
    void connectAfterACloseReusesTheFirstHostAndPort();
    void closeRaisedWhileConnectingIsIgnored();
    void dataIsTakenAndDropped();
    void errorEventChangesNothing();

  private:
    void typeAndConnect(const QString &host, const QString &port);
    void clickConnect();
    QPushButton *cmdConnect() const { return rig->button(QStringLiteral("cmdConnect")); }

    std::unique_ptr<MainWindowRig> rig;
};

// Waiting until the window is exposed makes sure the simulated clicks meet a window that is really
// on the screen.
void tst_frmMainConnection::init()
{
    rig = std::make_unique<MainWindowRig>();
    rig->window->show();
    QVERIFY(QTest::qWaitForWindowExposed(rig->window.get()));
}

void tst_frmMainConnection::cleanup()
{
    rig.reset();
}

void tst_frmMainConnection::clickConnect()
{
    QTest::mouseClick(cmdConnect(), Qt::LeftButton);
}

// The texts go into the boxes unchanged, so blanks and numbers out of range reach the Connect
// handler as a user would have typed them.
void tst_frmMainConnection::typeAndConnect(const QString &host, const QString &port)
{
    rig->textBox("txtIP")->setText(host);
    rig->textBox("txtPort")->setText(port);
    clickConnect();
}

void tst_frmMainConnection::connectHandsOverHostAndPortThenEnablesTheCommands()
{
    QStringList commandsAtConnect;
    // The hook runs inside the socket's call, so it catches the window at the moment of Connect:
    // commands still off and the button already off. The checks after the click see only the final
    // state.
    rig->socket->onCall = [&](const QString &call) {
        if (call == QStringLiteral("Connect"))
            commandsAtConnect << rig->commandsEnabled() << (cmdConnect()->isEnabled() ? "on" : "off");
    };
    // The host keeps its blanks, while the port loses the one inside it: \"50 001\" becomes 50001.
    typeAndConnect(QStringLiteral(" 127.0.0.1 "), QStringLiteral("50 001"));

    // The order matters: host and port are handed over first, and the state is read before Connect
    // so that an open socket can be closed.
    QCOMPARE(rig->log,
             QStringList({"setRemoteHost( 127.0.0.1 )", "setRemotePort(50001)", "State", "Connect"}));
    QCOMPARE(commandsAtConnect, QStringList({noCommandEnabled, "off"}));
    QCOMPARE(rig->commandsEnabled(), allCommandsEnabled);
    QVERIFY(!cmdConnect()->isEnabled());
    QVERIFY(!rig->textBox("txtIP")->isEnabled());
    QVERIFY(!rig->textBox("txtPort")->isEnabled());
    QVERIFY(rig->messages.shown.isEmpty());
}

void tst_frmMainConnection::connectClosesAnOpenSocketFirst()
{
    rig->socket->state = SocketState::Closing;
    typeAndConnect(QStringLiteral("127.0.0.1"), QStringLiteral("50001"));
    // The first two entries are the host and the port; what follows shows the close between
    // reading the state and connecting.
    QCOMPARE(rig->log.mid(2), QStringList({"State", "Close", "Connect"}));
}

void tst_frmMainConnection::failedConnect_data()
{
    QTest::addColumn<QString>("failingMember");
    // Close is called only when the socket is not closed, so the row in which it fails has to
    // begin as connected.
    QTest::addColumn<qint16>("stateBefore");
    QTest::addColumn<bool>("boxesStayEnabled");
    QTest::newRow("host refused: nothing changes") << "setRemoteHost" << SocketState::Closed << true;
    QTest::newRow("port refused: the boxes stay open") << "setRemotePort" << SocketState::Closed << true;
    // From here on host and port have been accepted, so the boxes are already locked when the call
    // fails, and they stay locked.
    QTest::newRow("state unreadable: connect failed") << "State" << SocketState::Closed << false;
    QTest::newRow("close failed: connect failed") << "Close" << SocketState::Connected << false;
    QTest::newRow("connect refused at once: connect failed") << "Connect" << SocketState::Closed << false;
}

void tst_frmMainConnection::failedConnect()
{
    QFETCH(QString, failingMember);
    QFETCH(qint16, stateBefore);
    QFETCH(bool, boxesStayEnabled);
    rig->socket->state = stateBefore;
    rig->socket->failOn = failingMember;
    typeAndConnect(QStringLiteral("127.0.0.1"), QStringLiteral("50001"));

    QCOMPARE(rig->messages.shown.size(), 1);
    // The socket's own error text reaches the user unchanged, under the title Connect.
    QCOMPARE(rig->messages.shown.at(0).prompt, failingMember + QStringLiteral(" refused"));
    QCOMPARE(rig->messages.shown.at(0).icon, MessageIcon::Critical);
    QCOMPARE(rig->messages.shown.at(0).title, QStringLiteral("Connect"));
    QCOMPARE(rig->commandsEnabled(), noCommandEnabled);
    QCOMPARE(rig->textBox("txtIP")->isEnabled(), boxesStayEnabled);
    QCOMPARE(rig->textBox("txtPort")->isEnabled(), boxesStayEnabled);
    QCOMPARE(cmdConnect()->isEnabled(), boxesStayEnabled);

    // In the failed phase a close is never reported; while the boxes are
    // open, the next Connect reads them again.
    if (!boxesStayEnabled) {
        // No connection was made in this phase, so the count stays at the one message from the
        // failure.
        rig->socket->raiseClose();
        QCOMPARE(rig->messages.shown.size(), 1);
    } else {
        rig->socket->failOn.clear();
        rig->log.clear();
        typeAndConnect(QStringLiteral("127.0.0.2"), QStringLiteral("50002"));
        QCOMPARE(rig->log.mid(0, 2), QStringList({"setRemoteHost(127.0.0.2)", "setRemotePort(50002)"}));
        QCOMPARE(rig->commandsEnabled(), allCommandsEnabled);
    }
}

void tst_frmMainConnection::portOverflowLeavesTheBoxesForCorrection()
{
    typeAndConnect(QStringLiteral("127.0.0.1"), QStringLiteral("99999999999"));
    // The host is handed over before the port is converted. 99999999999 does not fit, so the
    // conversion fails and setRemotePort is never reached.
    QCOMPARE(rig->log, QStringList({"setRemoteHost(127.0.0.1)"}));
    QCOMPARE(rig->messages.shown.size(), 1);
    QVERIFY(rig->messages.shown.at(0).prompt.contains(QStringLiteral("Overflow")));
    QVERIFY(cmdConnect()->isEnabled());
    QVERIFY(rig->textBox("txtPort")->isEnabled());

    rig->textBox("txtPort")->setText(QStringLiteral("50001"));
    clickConnect();
    // Entry 0 is the host from the failed attempt; the two after it show that both boxes were read
    // again.
    QCOMPARE(rig->log.mid(1, 2), QStringList({"setRemoteHost(127.0.0.1)", "setRemotePort(50001)"}));
    QCOMPARE(rig->commandsEnabled(), allCommandsEnabled);
}

void tst_frmMainConnection::closeByThePeerIsReportedOnce()
{
    typeAndConnect(QStringLiteral("127.0.0.1"), QStringLiteral("50001"));
    QString commandsWhileOpen;
    // This runs while the message is up. The commands are still enabled then and go off only once
    // the box has been dismissed.
    rig->messages.whileOpen = [&] { commandsWhileOpen = rig->commandsEnabled(); };
    rig->socket->raiseClose();

    QCOMPARE(rig->messages.shown.size(), 1);
    QCOMPARE(rig->messages.shown.at(0).prompt, QStringLiteral("Connection closed."));
    QCOMPARE(rig->messages.shown.at(0).icon, MessageIcon::Information);
    QCOMPARE(rig->messages.shown.at(0).title, QStringLiteral("Communications"));
    QCOMPARE(commandsWhileOpen, allCommandsEnabled);
    QCOMPARE(rig->commandsEnabled(), noCommandEnabled);
    // Connect comes back but the boxes stay locked, which is why the next Connect can only reuse
    // the host and port already handed over.
    QVERIFY(cmdConnect()->isEnabled());
    QVERIFY(!rig->textBox("txtIP")->isEnabled());
    QVERIFY(!rig->textBox("txtPort")->isEnabled());

    // The first close ended the connected phase, so a second one brings no message. The window
    // does not call Close on the socket either; the next Connect does that if the state asks for
    // it.
    rig->socket->raiseClose();
    QCOMPARE(rig->messages.shown.size(), 1);
    QVERIFY(!rig->log.contains(QStringLiteral("Close")));
}

void tst_frmMainConnection::connectAfterACloseReusesTheFirstHostAndPort()
{
    typeAndConnect(QStringLiteral("127.0.0.1"), QStringLiteral("50001"));
    rig->socket->raiseClose();
    rig->log.clear();
    // The socket has not finished closing, so the click must close it before connecting. No
    // setRemoteHost or setRemotePort appears in the log, as these are not handed over again.
    rig->socket->state = SocketState::Closing;
    clickConnect();
    QCOMPARE(rig->log, QStringList({"State", "Close", "Connect"}));
    QCOMPARE(rig->commandsEnabled(), allCommandsEnabled);
    QCOMPARE(rig->textBox("txtIP")->text(), QStringLiteral("127.0.0.1"));

    // And a close after that is reported again.
    rig->socket->raiseClose();
    QCOMPARE(rig->messages.shown.size(), 2);
}

void tst_frmMainConnection::closeRaisedWhileConnectingIsIgnored()
{
    rig->socket->state = SocketState::Connected;
    // The close event is raised from inside the window's own calls to Close and Connect. Neither
    // may count as a close by the peer, or the user would get a message in the middle of
    // connecting.
    rig->socket->onCall = [&](const QString &call) {
        if (call == QStringLiteral("Close") || call == QStringLiteral("Connect"))
            rig->socket->raiseClose();
    };
    typeAndConnect(QStringLiteral("127.0.0.1"), QStringLiteral("50001"));
    QVERIFY(rig->messages.shown.isEmpty());
    QCOMPARE(rig->commandsEnabled(), allCommandsEnabled);
}

void tst_frmMainConnection::dataIsTakenAndDropped()
{
    typeAndConnect(QStringLiteral("127.0.0.1"), QStringLiteral("50001"));
    rig->log.clear();
    rig->socket->pendingData = QStringLiteral("anything at all");
    // 15 is the length of the pending text. The data has to be fetched, which empties the buffer,
    // even though nothing is done with it.
    rig->socket->raiseDataArrival(15);
    QCOMPARE(rig->log, QStringList({"GetData"}));
    QVERIFY(rig->socket->pendingData.isEmpty());
    QVERIFY(rig->messages.shown.isEmpty());
    QCOMPARE(rig->commandsEnabled(), allCommandsEnabled);
}

void tst_frmMainConnection::errorEventChangesNothing()
{
    typeAndConnect(QStringLiteral("127.0.0.1"), QStringLiteral("50001"));
    rig->log.clear();
    rig->socket->raiseError(1, QStringLiteral("Connection refused"));
    // The window answers an error with no call to the socket and no message; only a close ends the
    // connected phase.
    QVERIFY(rig->log.isEmpty());
    QVERIFY(rig->messages.shown.isEmpty());
    QCOMPARE(rig->commandsEnabled(), allCommandsEnabled);
    QVERIFY(!cmdConnect()->isEnabled());
    // The close that may follow an error is still reported.
    rig->socket->raiseClose();
    QCOMPARE(rig->messages.shown.size(), 1);
}

TOLVANE_TEST_MAIN(tst_frmMainConnection)
#include "tst_frmMainConnection.moc"
