// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "receiver/core/ProgramBindings.h"
#include "support/core/ReceiverProcess.h"
#include "support/core/X11TestWindow.h"
#include "support/core/XvfbServer.h"
#include "support/core/spinUntil.h"
#include "support/core/wordOf.h"

#include <QTcpSocket>
#include <QtTest>
#include <memory>

// No key into a window of our own: with the remote and the receiver on one
// desktop, the receiver's Page Down into Tolvane's window would press its
// Forward again, and again. The real receiver on an X server of the test's
// own, before a window of the test's own that is named like ours.
class tst_ownWindowsUnderXvfb : public QObject
{
    Q_OBJECT

  private slots:
    void initTestCase();
    void cleanupTestCase();
    void knowsOurProgramsByEveryName_data();
    void knowsOurProgramsByEveryName();
    void makesNoKeyIntoOurOwnWindow_data();
    void makesNoKeyIntoOurOwnWindow();

  private:
    // Members go in the reverse of this order, so even without cleanupTestCase the socket, the
    // receiver and the window would go before the X server they were started on.
    std::unique_ptr<XvfbServer> xvfb;
    std::unique_ptr<X11TestWindow> window;
    std::unique_ptr<ReceiverProcess> receiver;
    QTcpSocket remote;
};

void tst_ownWindowsUnderXvfb::initTestCase()
{
    xvfb = std::make_unique<XvfbServer>();
    // An empty display means that the server did not start. A skip here skips the whole class, so
    // a machine without Xvfb reports no failure.
    if (xvfb->display().isEmpty())
        QSKIP(qPrintable(QStringLiteral("no Xvfb to start (install xvfb): ") + xvfb->failure()));
    window = std::make_unique<X11TestWindow>(xvfb->display().toStdString());
    receiver = std::make_unique<ReceiverProcess>(xvfb->display());
    // Port 0 lets the system choose a free one, so test runs side by side do not collide; start()
    // hands back the port to connect to, or 0 when there is none.
    const quint16 port =
        receiver->start({QStringLiteral("--no-window"), QStringLiteral("--listen"),
                         QStringLiteral("127.0.0.1:0"), QStringLiteral("--max-rate"), QStringLiteral("0")});
    QVERIFY2(port != 0, qPrintable(receiver->errors()));
    remote.connectToHost(QHostAddress::LocalHost, port);
    QVERIFY(remote.waitForConnected(5000));
    // waitForConnected() only shows that the system took the connection. This line in the output
    // shows that the receiver has it too, before a word is sent.
    QTRY_VERIFY(receiver->output().contains(QLatin1String("  connected")));
}

void tst_ownWindowsUnderXvfb::cleanupTestCase()
{
    remote.abort();
    receiver.reset();
    window.reset();
    xvfb.reset();
}

void tst_ownWindowsUnderXvfb::knowsOurProgramsByEveryName_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("own");
    QTest::newRow("Tolvane on X11") << QStringList{"Tolvane", "tolvane"} << QStringLiteral("Tolvane");
    QTest::newRow("the receiver on X11")
        << QStringList{"tolvane-receiver", "tolvane-receiver"} << QStringLiteral("Tolvane Receiver");
    QTest::newRow("Tolvane on Windows") << QStringList{"TOLVANE.EXE"} << QStringLiteral("Tolvane");
    QTest::newRow("the receiver on Windows")
        << QStringList{"tolvane-receiver.exe"} << QStringLiteral("Tolvane Receiver");
    QTest::newRow("a presentation") << QStringList{"libreoffice-impress", "soffice"} << QString();
    // The whole name must match: a test for the beginning "tolvane" would refuse keys to a
    // stranger's program.
    QTest::newRow("a name that only begins like ours") << QStringList{"tolvane-notes"} << QString();
    QTest::newRow("no program known") << QStringList{} << QString();
}

void tst_ownWindowsUnderXvfb::knowsOurProgramsByEveryName()
{
    QFETCH(QStringList, names);
    QFETCH(QString, own);
    std::vector<std::string> front;
    for (const QString &name : names)
        front.push_back(name.toStdString());
    QCOMPARE(ProgramBindings::ownProgram(front), own);
}

void tst_ownWindowsUnderXvfb::makesNoKeyIntoOurOwnWindow_data()
{
    QTest::addColumn<QString>("instance");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("own");
    // As Qt names our windows: the instance from the program file, the
    // class from the application's name.
    QTest::newRow("Tolvane's window") << "tolvane"
                                      << "Tolvane"
                                      << "Tolvane";
    QTest::newRow("the receiver's window") << "tolvane-receiver"
                                           << "tolvane-receiver"
                                           << "Tolvane Receiver";
}

void tst_ownWindowsUnderXvfb::makesNoKeyIntoOurOwnWindow()
{
    QFETCH(QString, instance);
    QFETCH(QString, className);
    QFETCH(QString, own);

    window->setClass(instance.toStdString(), className.toStdString());
    // The window and the receiver are shared by the rows, so the "Prior" of the row before may
    // still be here. Polling first brings in keys still on their way, which the clearing then
    // drops.
    window->poll();
    window->keys.clear();
    const QString refused = QStringLiteral("command1 Forward: PgDown not made. Bring the presentation to the "
                                           "front: the keys would go to %1 itself")
                                .arg(own);
    // The output grows over the whole run, so only one line more than before proves that this
    // press was refused.
    const qsizetype before = receiver->output().count(refused);
    remote.write(wordOf("Forward"));
    // The wait must come before the window is renamed: otherwise the receiver might look at the
    // front window only after it has become Evince, and press the key.
    QTRY_COMPARE(receiver->output().count(refused), before + 1);

    // The presentation in front again: its key is the first to arrive.
    window->setClass("evince", "Evince");
    remote.write(wordOf("Back"));
    // The condition polls by itself, because keys is filled from the window's own events and not
    // by Qt's event loop.
    QVERIFY2(spinUntil(
                 [&] {
                     window->poll();
                     return !window->keys.empty();
                 },
                 10000),
             qPrintable(receiver->output()));
    // Page Up is "Prior" in X. Keys arrive in order, so a Page Down made for the refused word
    // would stand before it, and the comparison with a list of one would fail.
    QVERIFY2(window->keys == std::vector<std::string>{"Prior"}, qPrintable(receiver->output()));
}

QTEST_GUILESS_MAIN(tst_ownWindowsUnderXvfb)
#include "tst_ownWindowsUnderXvfb.moc"
