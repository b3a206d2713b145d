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
    // Runs before each row of each test, so no row sees the socket log, focus or messages of
    // another.
    void init();
    void cleanup();
    void onePressSendsOneWordAtOnce_data();
    void onePressSendsOneWordAtOnce();
    void disabledButtonsSendNothing_data();
    void disabledButtonsSendNothing();
    void altAndALetterNeverTypeIntoTheBoxes_data();
    void altAndALetterNeverTypeIntoTheBoxes();
    void clickerKeysPressForwardAndBack_data();
    void clickerKeysPressForwardAndBack();

  private:
    void press(Gesture gesture, int number, Qt::Key accessKey);
    // Keeps only the log entries that contain SendData, so whatever else the rig logs while
    // connecting doesn't disturb the comparisons.
    QStringList sends() const { return rig->log.filter(QStringLiteral("SendData")); }

    // Hides QObject::connect inside this class: a signal connection made here would need the
    // qualified name.
    void connect();

    // Owns the window, fake socket and message record of the current row; valid from init() to
    // cleanup().
    std::unique_ptr<MainWindowRig> rig;
};

// Key presses and focus checks need an active window: QApplication::focusWidget() is null while no
// window of the application has the focus. If activation times out, the row fails here instead of
// with a misleading focus error.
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

// Takes the button number from 1 to 12, not a list index. The access key is handed over with every
// gesture, so the mouse and space rows supply one too.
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
    // Ordered by button number, with the word each button must send. Numbers and words differ at
    // two places: Command7 sends command8 and Command8 sends command7. Sorting this list by word
    // would break the test.
    const QList<std::pair<Qt::Key, const char *>> keys{
        {Qt::Key_F, "command1"}, {Qt::Key_B, "command2"},  {Qt::Key_S, "command3"},  {Qt::Key_P, "command4"},
        {Qt::Key_W, "command5"}, {Qt::Key_T, "command6"},  {Qt::Key_M, "command8"},  {Qt::Key_O, "command7"},
        {Qt::Key_Z, "command9"}, {Qt::Key_X, "command10"}, {Qt::Key_N, "command11"}, {Qt::Key_Q, "command12"},
    };
    for (int number = 1; number <= 12; ++number) {
        // Buttons count from 1 and the list from 0: number 7 takes keys[6], which is Key_M with
        // command8.
        const auto &[key, word] = keys[number - 1];
        QTest::addRow("access key of Command%d", number)
            << Gesture::AccessKey << number << key << QStringList{QStringLiteral("SendData(%1)").arg(word)};
    }
    // Command7 again, so the crossed word is checked for the mouse as well as for the access key.
    QTest::newRow("mouse click on Command7")
        << Gesture::LeftClick << 7 << Qt::Key_M << QStringList{QStringLiteral("SendData(command8)")};
    QTest::newRow("space on Command5")
        << Gesture::Space << 5 << Qt::Key_W << QStringList{QStringLiteral("SendData(command5)")};
    // An empty list means that nothing may be sent: a press let go outside the button, or made
    // with the right button, is no command.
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
    // The test sets the state itself, after the click, so the press below meets a connected
    // socket.
    rig->socket->state = SocketState::Connected;
    // Taken after the click on cmdConnect, which may itself move the focus; only a change made by
    // the press should count.
    QWidget *focus = QApplication::focusWidget();

    press(gesture, number, accessKey);
    // Sent before the gesture's events have returned: nothing waits.
    QCOMPARE(sends(), sent);
    // Only an access key must leave the focus where it was; the other gestures are not held to
    // that.
    if (gesture == Gesture::AccessKey)
        QCOMPARE(QApplication::focusWidget(), focus);
    // Nothing more when the toolkit finishes the press.
    QVERIFY(Gestures::pressesEnded(rig->window.get()));
    // The whole list is compared again, so a second word sent on release would fail here even
    // though the first comparison passed.
    QCOMPARE(sends(), sent);
    QVERIFY(rig->messages.shown.isEmpty());
}

void tst_frmMainPresses::disabledButtonsSendNothing_data()
{
    QTest::addColumn<Gesture>("gesture");
    QTest::newRow("access key") << Gesture::AccessKey;
    QTest::newRow("mouse click") << Gesture::LeftClick;
}

// Tries the first and the last of the twelve without connecting, and compares only once the
// presses have ended, so a late send is caught too.
void tst_frmMainPresses::disabledButtonsSendNothing()
{
    QFETCH(Gesture, gesture);
    // Before the first Connect the twelve buttons are disabled.
    press(gesture, 1, Qt::Key_F);
    press(gesture, 12, Qt::Key_Q);
    QVERIFY(Gestures::pressesEnded(rig->window.get()));
    QCOMPARE(sends(), QStringList{});
}

// Brings the window to the connected state: the click comes first, then the socket's state is set
// by hand. Needs a fresh rig from init().
void tst_frmMainPresses::connect()
{
    rig->textBox("txtIP")->setText(QStringLiteral("127.0.0.1"));
    rig->textBox("txtPort")->setText(QStringLiteral("50001"));
    QTest::mouseClick(rig->button(QStringLiteral("cmdConnect")), Qt::LeftButton);
    rig->socket->state = SocketState::Connected;
}

void tst_frmMainPresses::altAndALetterNeverTypeIntoTheBoxes_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("typed");
    // Declared as the flags type because a data row must match its column's type exactly; a bare
    // Qt::AltModifier is a plain enum value and would not.
    const Qt::KeyboardModifiers alt = Qt::AltModifier;
    QTest::newRow("Alt+B into the port, Back disabled") << "txtPort" << Qt::Key_B << "b" << alt << QString();
    QTest::newRow("Alt+F into the address, Forward disabled")
        << "txtIP" << Qt::Key_F << "f" << alt << QString();
    QTest::newRow("Alt+K, a letter no control has") << "txtIP" << Qt::Key_K << "k" << alt << QString();
    QTest::newRow("Alt+Shift+Q") << "txtPort" << Qt::Key_Q << "Q" << (alt | Qt::ShiftModifier) << QString();
    // AltGr arrives here as Ctrl+Alt together, so a filter that drops every key with Alt would
    // lose the @ sign. This row and the next must type their character.
    QTest::newRow("AltGr+Q as Windows reports it")
        << "txtIP" << Qt::Key_At << "@" << (alt | Qt::ControlModifier) << "@";
    QTest::newRow("AltGr+E as X reports it")
        << "txtIP" << Qt::Key_currency << QStringLiteral("\u20ac")
        << Qt::KeyboardModifiers(Qt::GroupSwitchModifier) << QStringLiteral("\u20ac");
    QTest::newRow("a plain letter") << "txtPort" << Qt::Key_B << "b" << Qt::KeyboardModifiers() << "b";
}

void tst_frmMainPresses::altAndALetterNeverTypeIntoTheBoxes()
{
    QFETCH(QString, box);
    QFETCH(Qt::Key, key);
    QFETCH(QString, text);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, typed);
    QLineEdit *textBox = rig->textBox(box);
    const QString before = textBox->text();
    textBox->setFocus();
    // Puts the cursor at the end and drops any selection, so a typed character is appended and the
    // expected text is simply before + typed.
    textBox->end(false);
    QTest::sendKeyEvent(QTest::Click, textBox, key, text, modifiers);
    QCOMPARE(textBox->text(), before + typed);
    QCOMPARE(sends(), QStringList{});
}

// In focused and focusAfter, 0 stands for cmdConnect and 1 to 12 for a command button. An empty
// refusal lets every call succeed, and an empty boxTitle means that no message box may appear.
void tst_frmMainPresses::clickerKeysPressForwardAndBack_data()
{
    QTest::addColumn<bool>("connected");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<int>("focused");
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<int>("repeats");
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<QString>("boxTitle");
    QTest::addColumn<int>("focusAfter");
    const QStringList forward{QStringLiteral("SendData(command1)")};
    const QStringList back{QStringLiteral("SendData(command2)")};
    QTest::newRow("Page Down is Forward")
        << true << QString() << 7 << Qt::Key_PageDown << 0 << forward << QString() << 7;
    QTest::newRow("Page Up is Back") << true << QString() << 12 << Qt::Key_PageUp << 0 << back << QString()
                                     << 12;
    // One press, eight auto-repeats and one release must still give a single word.
    QTest::newRow("held down, one word")
        << true << QString() << 1 << Qt::Key_PageDown << 8 << forward << QString() << 1;
    // The refused word is still expected in the log: the attempt is made once, then one box titled
    // after the button appears.
    QTest::newRow("refused: Forward's box") << true << QStringLiteral("SendData") << 3 << Qt::Key_PageDown
                                            << 0 << forward << QStringLiteral("Forward") << 3;
    QTest::newRow("refused: Back's box") << true << QStringLiteral("SendData") << 3 << Qt::Key_PageUp << 0
                                         << back << QStringLiteral("Back") << 3;
    // Starts on cmdConnect because a disabled button can't take the focus.
    QTest::newRow("disabled before Connect")
        << false << QString() << 0 << Qt::Key_PageDown << 0 << QStringList{} << QString() << 0;
    QTest::newRow("the down arrow still moves the focus")
        << true << QString() << 1 << Qt::Key_Down << 0 << QStringList{} << QString() << 2;
}

void tst_frmMainPresses::clickerKeysPressForwardAndBack()
{
    QFETCH(bool, connected);
    QFETCH(QString, refusal);
    QFETCH(int, focused);
    QFETCH(Qt::Key, key);
    QFETCH(int, repeats);
    QFETCH(QStringList, sent);
    QFETCH(QString, boxTitle);
    QFETCH(int, focusAfter);
    if (connected)
        connect();
    // Set only after connecting, so the refusal bears on the key press alone.
    rig->socket->failOn = refusal;
    QWidget *focus = focused ? rig->command(focused) : rig->button(QStringLiteral("cmdConnect"));
    focus->setFocus();
    QTest::simulateEvent(focus, true, key, {}, {}, false);
    // Repeats and the release go to whichever widget has the focus by then, as from a real
    // keyboard. In the down arrow row the press goes to Command1 and the release to Command2.
    for (int repeat = 0; repeat < repeats; ++repeat)
        QTest::simulateEvent(QApplication::focusWidget(), true, key, {}, {}, true);
    QTest::simulateEvent(QApplication::focusWidget(), false, key, {}, {}, false);
    QCOMPARE(sends(), sent);
    QCOMPARE(rig->messages.shown.size(), boxTitle.isEmpty() ? 0 : 1);
    if (!boxTitle.isEmpty()) {
        QCOMPARE(rig->messages.shown.first().title, boxTitle);
        QCOMPARE(rig->messages.shown.first().icon, MessageIcon::Exclamation);
    }
    // Page Down and Page Up must leave the focus alone, even after a message box; only the down
    // arrow row expects another button.
    QWidget *expectedFocus =
        focusAfter ? rig->command(focusAfter) : rig->button(QStringLiteral("cmdConnect"));
    QCOMPARE(QApplication::focusWidget(), expectedFocus);
}

TOLVANE_TEST_MAIN(tst_frmMainPresses)
#include "tst_frmMainPresses.moc"
