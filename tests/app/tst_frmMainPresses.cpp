// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/widgets/Gesture.h"
#include "support/widgets/MainWindowRig.h"
#include "support/widgets/testMain.h"

// What one press of a command button hands to the socket, and when: the word
// is sent while the press is handled, not after an animation or a repaint.
class tst_frmMainPresses : public QObject
{
    Q_OBJECT

  private slots:
    void init();
    void cleanup();
    void onePressSendsOneWordAtOnce_data();
    void onePressSendsOneWordAtOnce();
    void disabledButtonsSendNothing_data();
    void disabledButtonsSendNothing();

  private:
    void press(Gesture gesture, int number, Qt::Key accessKey);
    QStringList sends() const { return rig->log.filter(QStringLiteral("SendData")); }

    std::unique_ptr<MainWindowRig> rig;
};

void tst_frmMainPresses::init()
{
    rig = std::make_unique<MainWindowRig>();
    rig->window->show();
    QVERIFY(QTest::qWaitForWindowActive(rig->window.get()));
}

void tst_frmMainPresses::cleanup()
{
    rig.reset();
}

void tst_frmMainPresses::press(Gesture gesture, int number, Qt::Key accessKey)
{
    Gestures::perform(gesture, rig->command(number), accessKey);
}

void tst_frmMainPresses::onePressSendsOneWordAtOnce_data()
{
    QTest::addColumn<Gesture>("gesture");
    QTest::addColumn<int>("number");
    QTest::addColumn<Qt::Key>("accessKey");
    QTest::addColumn<QStringList>("sent");
    const QList<std::pair<Qt::Key, const char *>> keys{
        {Qt::Key_F, "command1"}, {Qt::Key_B, "command2"},  {Qt::Key_S, "command3"},  {Qt::Key_P, "command4"},
        {Qt::Key_W, "command5"}, {Qt::Key_T, "command6"},  {Qt::Key_M, "command8"},  {Qt::Key_O, "command7"},
        {Qt::Key_Z, "command9"}, {Qt::Key_X, "command10"}, {Qt::Key_N, "command11"}, {Qt::Key_Q, "command12"},
    };
    for (int number = 1; number <= 12; ++number) {
        const auto &[key, word] = keys[number - 1];
        QTest::addRow("access key of Command%d", number)
            << Gesture::AccessKey << number << key << QStringList{QStringLiteral("SendData(%1)").arg(word)};
    }
    QTest::newRow("mouse click on Command7")
        << Gesture::LeftClick << 7 << Qt::Key_M << QStringList{QStringLiteral("SendData(command8)")};
    QTest::newRow("space on Command5")
        << Gesture::Space << 5 << Qt::Key_W << QStringList{QStringLiteral("SendData(command5)")};
    QTest::newRow("released outside Command1") << Gesture::ReleasedOutside << 1 << Qt::Key_F << QStringList{};
    QTest::newRow("right button on Command1") << Gesture::RightClick << 1 << Qt::Key_F << QStringList{};
}

void tst_frmMainPresses::onePressSendsOneWordAtOnce()
{
    QFETCH(Gesture, gesture);
    QFETCH(int, number);
    QFETCH(Qt::Key, accessKey);
    QFETCH(QStringList, sent);
    rig->textBox("txtIP")->setText(QStringLiteral("127.0.0.1"));
    rig->textBox("txtPort")->setText(QStringLiteral("50001"));
    QTest::mouseClick(rig->button(QStringLiteral("cmdConnect")), Qt::LeftButton);
    rig->socket->state = SocketState::Connected;
    QWidget *focus = QApplication::focusWidget();

    press(gesture, number, accessKey);
    // Sent before the gesture's events have returned: nothing waits.
    QCOMPARE(sends(), sent);
    if (gesture == Gesture::AccessKey)
        QCOMPARE(QApplication::focusWidget(), focus);
    // Nothing more when the toolkit finishes the press.
    QVERIFY(Gestures::pressesEnded(rig->window.get()));
    QCOMPARE(sends(), sent);
    QVERIFY(rig->messages.shown.isEmpty());
}

void tst_frmMainPresses::disabledButtonsSendNothing_data()
{
    QTest::addColumn<Gesture>("gesture");
    QTest::newRow("access key") << Gesture::AccessKey;
    QTest::newRow("mouse click") << Gesture::LeftClick;
}

void tst_frmMainPresses::disabledButtonsSendNothing()
{
    QFETCH(Gesture, gesture);
    // Before the first Connect the twelve buttons are disabled.
    press(gesture, 1, Qt::Key_F);
    press(gesture, 12, Qt::Key_Q);
    QVERIFY(Gestures::pressesEnded(rig->window.get()));
    QCOMPARE(sends(), QStringList{});
}

TOLVANE_TEST_MAIN(tst_frmMainPresses)
#include "tst_frmMainPresses.moc"
