// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/qt/QtSettingsStore.h"
#include "support/widgets/FakeTcpClient.h"
#include "support/widgets/MainWindowRig.h"
#include "support/widgets/testMain.h"

#include <QAction>
#include <QPointer>
#include <QSettings>
#include <QWindow>

// Start-up, leaving, and what is remembered between runs.
class tst_frmMainLifecycle : public QObject
{
    Q_OBJECT

  private slots:
    void init();
    void firstStartShowsTheDefaultsAndLeavesTheStoreEmpty();
    void writesBackOnlyWhatDiffersFromTheLoadedText_data();
    void writesBackOnlyWhatDiffersFromTheLoadedText();
    void theNextStartShowsWhatWasLeft();
    void comparesWithWhatItLoadedNotWithTheStore();
    void leavingWhileConnectedClosesFirstAndReportsNothing();
    void leavingWithoutAConnectionClosesNothing();
    void aFailedCloseWritesNothing();
    void aFailedAddressWriteSkipsThePort();
    void exitAndTheCloseBoxBothUnload_data();
    void exitAndTheCloseBoxBothUnload();

  private:
    std::unique_ptr<MainWindowRig> startWith(SettingsStore &store,
                                             std::unique_ptr<FakeTcpClient> socket = {});

    // Written by both the fake socket and the logging store, so one list shows the order of calls
    // across the two.
    QStringList log;
    // Deletes the directory with its files when it is replaced or destroyed; there is no cleanup()
    // for it.
    std::unique_ptr<QTemporaryDir> folder;
    QString iniFile;
};

// Qt Test runs all tests on one object, so members keep their values from test to test and must be
// reset here.
void tst_frmMainLifecycle::init()
{
    log.clear();
    folder = std::make_unique<QTemporaryDir>();
    // This only forms a path. The file does not exist until a store writes to it, which is how a
    // first start is simulated.
    iniFile = folder->filePath(QStringLiteral("settings.ini"));
}

// Builds and shows a window on the given store, with a fresh fake socket if none is passed. The
// caller owns the rig, so a test can end one run and start another, or keep two open at once. The
// store is taken by reference and has to outlive the rig.
std::unique_ptr<MainWindowRig> tst_frmMainLifecycle::startWith(SettingsStore &store,
                                                               std::unique_ptr<FakeTcpClient> socket)
{
    if (!socket)
        socket = std::make_unique<FakeTcpClient>(log);
    auto rig = std::make_unique<MainWindowRig>(store, std::move(socket));
    rig->window->show();
    return rig;
}

void tst_frmMainLifecycle::firstStartShowsTheDefaultsAndLeavesTheStoreEmpty()
{
    QtSettingsStore store(iniFile);
    // The second run would show a default that the first had wrongly saved, or any other trace
    // left by closing an untouched window.
    for (int run = 0; run < 2; ++run) {
        auto rig = startWith(store);
        QCOMPARE(rig->textBox("txtIP")->text(), QStringLiteral("192.168.1.101"));
        QCOMPARE(rig->textBox("txtPort")->text(), QStringLiteral("50001"));
        rig->window->close();
    }
    // Read through plain QSettings, because ReadSetting() takes a default and could hide the
    // difference between a missing key and a stored one.
    QCOMPARE(QSettings(iniFile, QSettings::IniFormat).allKeys(), QStringList());
}

// Only the address is stored beforehand, so the port box starts with its default. That is why
// typing 50001 counts as unchanged in these rows and expects no write.
void tst_frmMainLifecycle::writesBackOnlyWhatDiffersFromTheLoadedText_data()
{
    QTest::addColumn<QString>("storedIP");
    QTest::addColumn<QString>("typedIP");
    QTest::addColumn<QString>("typedPort");
    QTest::addColumn<QStringList>("writes");
    const QString ip = QStringLiteral("beamer");
    QTest::newRow("nothing changed") << ip << ip << "50001" << QStringList();
    QTest::newRow("only the address") << ip << "beamer2"
                                      << "50001" << QStringList{"WriteSetting(Remote IP=beamer2)"};
    QTest::newRow("only the port") << ip << ip << "50002" << QStringList{"WriteSetting(Remote Port=50002)"};
    QTest::newRow("both, address first")
        << ip << "h"
        << "1" << QStringList{"WriteSetting(Remote IP=h)", "WriteSetting(Remote Port=1)"};
    // The comparison is exact: a change of case, an added blank or an emptied box each count as a
    // change, and the text is written as typed, without trimming or a check for a number.
    QTest::newRow("letter case only") << "Slides"
                                      << "slides"
                                      << "50001" << QStringList{"WriteSetting(Remote IP=slides)"};
    QTest::newRow("a trailing blank")
        << ip << ip + ' ' << "50001" << QStringList{"WriteSetting(Remote IP=beamer )"};
    QTest::newRow("emptied") << ip << ""
                             << "50001" << QStringList{"WriteSetting(Remote IP=)"};
    QTest::newRow("a port that is no number")
        << ip << ip << "5 0 x" << QStringList{"WriteSetting(Remote Port=5 0 x)"};
}

void tst_frmMainLifecycle::writesBackOnlyWhatDiffersFromTheLoadedText()
{
    QFETCH(QString, storedIP);
    QFETCH(QString, typedIP);
    QFETCH(QString, typedPort);
    QFETCH(QStringList, writes);
    LoggingSettingsStore store(log);
    // The key joins application, section and name with slashes, the same form that the settings
    // file shows in theNextStartShowsWhatWasLeft().
    store.values.insert(QStringLiteral("Tolvane/Settings/Remote IP"), storedIP);
    auto rig = startWith(store);
    QCOMPARE(rig->textBox("txtIP")->text(), storedIP);

    // Edited and typed back counts as unchanged: only the final text matters.
    rig->textBox("txtIP")->setText(QStringLiteral("something else"));
    rig->textBox("txtIP")->setText(typedIP);
    rig->textBox("txtPort")->setText(typedPort);
    rig->window->close();
    // Closing the window asks the socket for its state, which is logged too. The rows list writes
    // alone, so those entries are taken out; the tests of leaving check them.
    log.removeAll(QStringLiteral("State"));
    QCOMPARE(log, writes);
}

void tst_frmMainLifecycle::theNextStartShowsWhatWasLeft()
{
    QtSettingsStore store(iniFile);
    // Chosen to strain the INI format: outer blanks, a comma that could split the value into a
    // list, quotes, an equals sign, comment characters, a backslash and a letter outside ASCII.
    const QString address = QStringLiteral("  Diashow-Rechner, Saal \"B\" = 2; #1 \\ é  ");
    {
        auto rig = startWith(store);
        rig->textBox("txtIP")->setText(address);
        rig->window->close();
    }
    auto rig = startWith(store);
    QCOMPARE(rig->textBox("txtIP")->text(), address);
    QCOMPARE(rig->textBox("txtPort")->text(), QStringLiteral("50001"));
    QSettings file(iniFile, QSettings::IniFormat);
    // The port was left at its default, so only the address may appear as a key.
    QCOMPARE(file.allKeys(), QStringList{"Tolvane/Settings/Remote IP"});
}

// Both windows load the default address. The second saves a new one, then the first closes with
// the default still in its box. That differs from the store but not from what the first window
// loaded, so it must not be written; comparing with the store would undo the second window's
// change.
void tst_frmMainLifecycle::comparesWithWhatItLoadedNotWithTheStore()
{
    QtSettingsStore store(iniFile);
    auto first = startWith(store);
    auto second = startWith(store);
    second->textBox("txtIP")->setText(QStringLiteral("from the second run"));
    second->window->close();
    first->textBox("txtPort")->setText(QStringLiteral("6000"));
    first->window->close();

    // The empty default makes a missing key fail the comparison.
    QCOMPARE(store.ReadSetting("Tolvane", "Settings", "Remote IP", {}),
             QStringLiteral("from the second run"));
    QCOMPARE(store.ReadSetting("Tolvane", "Settings", "Remote Port", {}), QStringLiteral("6000"));
}

void tst_frmMainLifecycle::leavingWhileConnectedClosesFirstAndReportsNothing()
{
    LoggingSettingsStore store(log);
    auto fake = std::make_unique<FakeTcpClient>(log);
    // Ownership moves into the window with the next call, so a plain pointer is kept to steer the
    // fake. It is valid as long as the window holds the socket.
    FakeTcpClient *socket = fake.get();
    auto rig = startWith(store, std::move(fake));
    QTest::mouseClick(rig->button("cmdConnect"), Qt::LeftButton);
    socket->state = SocketState::Connected;
    // Raises the close event from inside Close(), the moment when a window still listening would
    // report a closed connection. None must be shown while leaving.
    socket->onCall = [socket](const QString &call) {
        if (call == QStringLiteral("Close"))
            socket->raiseClose();
    };
    rig->textBox("txtIP")->setEnabled(true);
    rig->textBox("txtIP")->setText(QStringLiteral("changed"));
    // Drops what start-up and connecting logged, so that the comparison below covers the leaving
    // alone, in order: state, close, then write.
    log.clear();
    rig->window->close();
    QCOMPARE(log, QStringList({"State", "Close", "WriteSetting(Remote IP=changed)"}));
    QVERIFY(rig->messages.shown.isEmpty());
}

void tst_frmMainLifecycle::leavingWithoutAConnectionClosesNothing()
{
    LoggingSettingsStore store(log);
    auto rig = startWith(store);
    rig->textBox("txtPort")->setText(QStringLiteral("50003"));
    rig->window->close();
    // The state is still asked for, but without a connection no Close follows, and the save goes
    // ahead.
    QCOMPARE(log, QStringList({"State", "WriteSetting(Remote Port=50003)"}));
}

// A failure in Close() ends the saving as well: the changed address is never tried. The window
// must still go away and show no message, so close() returns true and the window is hidden.
void tst_frmMainLifecycle::aFailedCloseWritesNothing()
{
    LoggingSettingsStore store(log);
    auto fake = std::make_unique<FakeTcpClient>(log);
    fake->state = SocketState::Connected;
    fake->failOn = QStringLiteral("Close");
    auto rig = startWith(store, std::move(fake));
    rig->textBox("txtIP")->setText(QStringLiteral("changed"));
    QVERIFY(rig->window->close());
    QCOMPARE(log, QStringList({"State", "Close"}));
    QVERIFY(rig->messages.shown.isEmpty());
    QVERIFY(!rig->window->isVisible());
}

// The address is written before the port, so a failure there leaves the port untried. The failed
// attempt itself is logged, and a third entry would mean that the port was attempted after it.
void tst_frmMainLifecycle::aFailedAddressWriteSkipsThePort()
{
    LoggingSettingsStore store(log);
    store.failWriting = QStringLiteral("Remote IP");
    auto rig = startWith(store);
    rig->textBox("txtIP")->setText(QStringLiteral("a"));
    rig->textBox("txtPort")->setText(QStringLiteral("1"));
    QVERIFY(rig->window->close());
    QCOMPARE(log, QStringList({"State", "WriteSetting(Remote IP=a)"}));
    QVERIFY(rig->messages.shown.isEmpty());
}

void tst_frmMainLifecycle::exitAndTheCloseBoxBothUnload_data()
{
    QTest::addColumn<bool>("byExit");
    QTest::newRow("File > Exit") << true;
    QTest::newRow("close box") << false;
}

void tst_frmMainLifecycle::exitAndTheCloseBoxBothUnload()
{
    QFETCH(bool, byExit);
    LoggingSettingsStore store(log);
    auto rig = startWith(store);
    // With this attribute the window deletes itself on closing, so the test can tell a real unload
    // from a mere hiding.
    rig->window->setAttribute(Qt::WA_DeleteOnClose);
    // The rig has to give up ownership, or the window would be deleted twice. From here
    // rig->window is null, so controls are looked up through the pointer, which turns null once
    // the window is gone.
    QPointer<frmMain> window = rig->window.release();
    window->findChild<QLineEdit *>("txtPort")->setText(QStringLiteral("1234"));
    if (byExit)
        window->findChild<QAction *>("mnuFileExit")->trigger();
    else
        window->windowHandle()->close(); // as the window system closes it
    // Deletion on close is deferred to the event loop, so it is polled for.
    QTRY_VERIFY(window.isNull());
    // A single State entry also shows that the unload ran once, whichever way the window was
    // closed.
    QCOMPARE(log, QStringList({"State", "WriteSetting(Remote Port=1234)"}));
}

TOLVANE_TEST_MAIN(tst_frmMainLifecycle)
#include "tst_frmMainLifecycle.moc"
