// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/TolvaneError.h"
#include "receiver/core/Receiver.h"
#include "support/core/ReceiverRig.h"
#include "support/core/wordOf.h"
#include "words/commandTable.h"

#include <QSignalSpy>
#include <QTcpSocket>
#include <QtTest>
#include <map>
#include <memory>

// Who may steer: a receiver in this process, a fake key maker behind it, and
// remotes from several loopback addresses in front of it. Each case is a
// short script of what the remotes and the user do, and what must follow.
class tst_receiverTrust : public QObject
{
    Q_OBJECT

  private slots:
    void init();
    void cleanup();
    void rules_data();
    void rules();
    void anotherDoorGoesThroughTheSameRules();
    void aBadTrustedEntryIsNamed();
    void theUsersButtonLinesStayWhenTrustIsWritten();

  private:
    // The QCOMPARE and QVERIFY lines inside only return from step() itself, so whoever calls it
    // must ask QTest::currentTestFailed() afterwards.
    void step(const QString &line);
    QString peer(const QString &n) const { return QStringLiteral("127.0.0.") + n; }
    void giveTrust(const QStringList &trusted);
    QString steering() const;

    // On 127.0.0.1, with someone to ask unless a case says there is nobody.
    std::unique_ptr<ReceiverRig> rig;
    // Keyed by the last part of the address, as the scripts write it. There is one socket per
    // address, so a second connect from the same address takes the place of the first.
    std::map<QString, std::unique_ptr<QTcpSocket>> remotes;
};

// Qt Test runs this before each test function and before each data row of rules(), so every row
// gets a rig of its own. The receiver is not started here, because the cases first fill in
// rig->options.
void tst_receiverTrust::init()
{
    rig = std::make_unique<ReceiverRig>();
    rig->asking = true;
}

void tst_receiverTrust::cleanup()
{
    // The remotes' sockets go before the receiver they are connected to.
    remotes.clear();
    rig.reset();
}

// Given on the command line, by the last part of their address.
void tst_receiverTrust::giveTrust(const QStringList &trusted)
{
    // This only adds to the options, so it has to come before rig->start().
    for (const QString &n : trusted)
        rig->options.trusted << QHostAddress(peer(n));
}

// The address comes without a port, or as the word "none", so that step() can compare it with what
// the script says.
QString tst_receiverTrust::steering() const
{
    return rig->receiver->hasRemote() ? rig->receiver->remoteAddress() : QStringLiteral("none");
}

namespace {

// With the prefix "127.0.0.", the text "2,3" gives two full addresses. With an empty prefix the
// items stay as they are, which is how key names are read. "none" gives an empty list either way.
QStringList listOf(const QString &text, const QString &prefix)
{
    QStringList items;
    for (const QString &n : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        items << (n == QLatin1String("none") ? QString() : prefix + n);
    // Drops the null string that "none" was turned into above.
    items.removeAll(QString());
    return items;
}

} // namespace

// One line of a case: "connect 2", "send 2 Forward", "answer 2 once|always|refuse",
// "remove 2", "restart", and what must hold: "keys PgDown,PgUp",
// "steering 2|none", "waiting 2,3|none", "trusted 2|none", "closed 2", "log TEXT".
void tst_receiverTrust::step(const QString &line)
{
    const QString verb = line.section(QLatin1Char(' '), 0, 0);
    const QString what = line.section(QLatin1Char(' '), 1, 1);
    // Everything from the third word on, spaces included, so a button with a space in its name can
    // be sent.
    const QString rest = line.section(QLatin1Char(' '), 2);
    if (verb == QLatin1String("connect")) {
        auto socket = rig->connectFrom(QHostAddress(peer(what)));
        // The receiver judges by address, so a socket that did not get the one asked for would
        // test the wrong rule.
        QCOMPARE(socket->localAddress(), QHostAddress(peer(what)));
        QCOMPARE(socket->state(), QAbstractSocket::ConnectedState);
        // The local port tells this connection from an earlier one of the same address, whose
        // lines are still in the log.
        const QString from = QStringLiteral("%1:%2").arg(peer(what)).arg(socket->localPort());
        // The receiver has decided once it has said something about it.
        QTRY_VERIFY2(std::any_of(rig->logLines.cbegin(), rig->logLines.cend(),
                                 [&](const QString &logged) { return logged.startsWith(from); }),
                     qPrintable(from));
        // Storing under a key already in use destroys the older socket, so "closed 2" speaks of
        // the latest connection from 127.0.0.2.
        remotes[what] = std::move(socket);
    } else if (verb == QLatin1String("send")) {
        remotes.at(what)->write(wordOf(rest.toStdString()));
        // This waits until the bytes are handed to the system, not until the receiver has read
        // them. The steps that look for an effect do their own waiting.
        QVERIFY(remotes.at(what)->waitForBytesWritten(5000));
    } else if (verb == QLatin1String("answer")) {
        // Any word other than "once" and "always" counts as a refusal.
        const TrustAnswer answer = rest == QLatin1String("once")     ? TrustAnswer::AllowOnce
                                   : rest == QLatin1String("always") ? TrustAnswer::Always
                                                                     : TrustAnswer::Refuse;
        rig->receiver->answer(peer(what), answer);
    } else if (verb == QLatin1String("remove")) {
        rig->receiver->removeTrust(peer(what));
    } else if (verb == QLatin1String("restart")) {
        // The same rig starts again, not a new one. That lets a row see that "always" outlasts a
        // restart and "once" does not.
        remotes.clear();
        rig->start();
    } else if (verb == QLatin1String("keys")) {
        // The list grows over the whole case: a Start after an earlier PgDown has to be written as
        // "keys PgDown,F5".
        QTRY_COMPARE(rig->madeTexts(), listOf(what, QString()));
    } else if (verb == QLatin1String("steering")) {
        // This passes as soon as it matches. "steering 2" right after "connect 3" still means
        // something, because connect has waited for the receiver to speak about 3.
        QTRY_COMPARE(steering(), what == QLatin1String("none") ? what : peer(what));
    } else if (verb == QLatin1String("waiting")) {
        QTRY_COMPARE(rig->receiver->waiting(), listOf(what, QStringLiteral("127.0.0.")));
    } else if (verb == QLatin1String("trusted")) {
        // No retry here: answer() and removeTrust() are plain calls, and the list must be right
        // once they return.
        QCOMPARE(rig->receiver->trust().remotes(), listOf(what, QStringLiteral("127.0.0.")));
    } else if (verb == QLatin1String("closed")) {
        // The socket learns of the close only while events are processed, which the retrying
        // compare does.
        QTRY_COMPARE(remotes.at(what)->state(), QAbstractSocket::UnconnectedState);
    } else if (verb == QLatin1String("log")) {
        // Taken from the second word to the end, since the text looked for has spaces of its own.
        const QString text = line.section(QLatin1Char(' '), 1);
        QTRY_VERIFY2(rig->logCount(text) > 0, qPrintable(text + QLatin1String(" in:\n") + rig->logText()));
    } else {
        QFAIL(qPrintable(QStringLiteral("no such step: ") + line));
    }
}

void tst_receiverTrust::rules_data()
{
    QTest::addColumn<QStringList>("trusted");
    QTest::addColumn<bool>("window");
    QTest::addColumn<QStringList>("script");

    // Waiting for the log line makes sure Forward was read while 2 was still held. After the
    // answer the keys must be PgUp alone; a queued Forward would make them PgDown,PgUp.
    QTest::newRow("a stranger is held, and what it sent is dropped, not queued")
        << QStringList() << true
        << QStringList{
               "connect 2",     "waiting 2",  "steering none", "send 2 Forward", "log dropping what it sends",
               "answer 2 once", "steering 2", "send 2 Back",   "keys PgUp",      "waiting none"};
    QTest::newRow("allowed once: steers, and is asked about again after a restart")
        << QStringList() << true
        << QStringList{"connect 2",    "answer 2 once", "steering 2", "send 2 Start", "keys F5",
                       "trusted none", "restart",       "connect 2",  "waiting 2",    "steering none"};
    QTest::newRow("always: kept, and steers at once after a restart")
        << QStringList() << true
        << QStringList{"connect 2", "answer 2 always", "trusted 2",   "restart",  "trusted 2",
                       "connect 2", "steering 2",      "send 2 Back", "keys PgUp"};
    // The second connection is closed without a new question, which "waiting none" confirms.
    QTest::newRow("refused: closed, and turned away while the receiver runs")
        << QStringList() << true
        << QStringList{"connect 2",    "answer 2 refuse",        "closed 2", "connect 2", "closed 2",
                       "waiting none", "log turned away before", "keys none"};
    QTest::newRow("removed: the remote is closed and asked about again")
        << QStringList() << true
        << QStringList{"connect 2",    "answer 2 always", "steering 2", "remove 2", "closed 2",
                       "trusted none", "restart",         "connect 2",  "waiting 2"};
    // Back from 3 must leave no trace, so the keys go from PgDown to PgDown,F5 with no PgUp among
    // them.
    QTest::newRow("a stranger never replaces a trusted remote")
        << QStringList{"2"} << true
        << QStringList{"connect 2",   "steering 2",     "connect 3",   "waiting 3",    "steering 2",
                       "send 3 Back", "send 2 Forward", "keys PgDown", "send 2 Start", "keys PgDown,F5"};
    QTest::newRow("a trusted remote replaces a trusted one, and it is said")
        << QStringList{"2", "3"} << true
        << QStringList{"connect 2",  "steering 2", "connect 3",
                       "steering 3", "closed 2",   "log connected, replacing 127.0.0.2:"};
    QTest::newRow("a stranger takes over only when the user lets it in")
        << QStringList{"2"} << true
        << QStringList{"connect 2", "connect 3", "steering 2", "answer 3 once", "steering 3", "closed 2"};
    // Three connections from two addresses make two questions, in the order the addresses first
    // came.
    QTest::newRow("the strangers are asked about one address each, in turn")
        << QStringList() << true
        << QStringList{"connect 3", "connect 4", "connect 3", "waiting 3,4", "answer 3 refuse", "waiting 4"};
    // Addresses 2 to 9 fill the eight places, so 10 is closed. The answer to 2 frees a place, and
    // 10 then waits at the end: being turned away for lack of room is not remembered as a refusal.
    QTest::newRow("more strangers than can wait are turned away")
        << QStringList() << true
        << QStringList{"connect 2",
                       "connect 3",
                       "connect 4",
                       "connect 5",
                       "connect 6",
                       "connect 7",
                       "connect 8",
                       "connect 9",
                       "connect 10",
                       "closed 10",
                       "log 8 strangers are already waiting",
                       "waiting 2,3,4,5,6,7,8,9",
                       "answer 2 once",
                       "connect 10",
                       "waiting 3,4,5,6,7,8,9,10"};
    QTest::newRow("no window, a trusted list: strangers are turned away")
        << QStringList{"2"} << false
        << QStringList{"connect 3", "closed 3", "log refused: not a trusted remote (trusted: 127.0.0.2)",
                       "connect 2", "steering 2"};
    // With neither a list nor anyone to ask, the newest connection takes over from the one before.
    QTest::newRow("no window, no list: any allowed peer steers, as before")
        << QStringList() << false << QStringList{"connect 2", "steering 2",  "connect 3", "steering 3",
                                                 "closed 2",  "send 3 Stop", "keys Esc"};
}

void tst_receiverTrust::rules()
{
    QFETCH(QStringList, trusted);
    QFETCH(bool, window);
    QFETCH(QStringList, script);

    giveTrust(trusted);
    // Replaces the value from init(), and must do so before the start.
    rig->asking = window;
    rig->start();
    for (const QString &line : std::as_const(script)) {
        step(line);
        // Without this the script would run on after a failed step, and remotes.at() would throw
        // for a remote whose connect never got as far as being stored.
        if (QTest::currentTestFailed())
            QFAIL(qPrintable(QStringLiteral("at \"%1\"; the log:\n%2").arg(line, rig->logText())));
    }
}

// An answer about an address whose connection is gone still holds for it,
// and a press from elsewhere goes through the same call as a word.
void tst_receiverTrust::anotherDoorGoesThroughTheSameRules()
{
    giveTrust({QStringLiteral("2")});
    rig->start();
    const QString stranger = peer(QStringLiteral("9"));
    QCOMPARE(rig->receiver->admission(QHostAddress(peer(QStringLiteral("2")))), Admission::Steer);
    QCOMPARE(rig->receiver->admission(QHostAddress(stranger)), Admission::Ask);
    QSignalSpy answers(rig->receiver.get(), &Receiver::answered);
    QSignalSpy presses(rig->receiver.get(), &Receiver::pressHandled);
    rig->receiver->answer(stranger, TrustAnswer::AllowOnce);
    QCOMPARE(answers.count(), 1);
    QCOMPARE(answers.first().at(0).toString(), stranger);
    QCOMPARE(rig->receiver->admission(QHostAddress(stranger)), Admission::Steer);
    // The button is counted from zero: 1 is the one the log calls command2, Back.
    rig->receiver->press(QStringLiteral("web ") + stranger, 1);
    QCOMPARE(rig->madeTexts(), QStringList{"PgUp"});
    QCOMPARE(presses.first().at(2).toString(), QStringLiteral("PgUp"));
    QVERIFY(rig->logLines.last().startsWith(QStringLiteral("web 127.0.0.9  command2 Back: PgUp")));
    QVERIFY(rig->receiver->waiting().isEmpty());
    rig->receiver->answer(peer(QStringLiteral("7")), TrustAnswer::Refuse);
    QCOMPARE(rig->receiver->admission(QHostAddress(peer(QStringLiteral("7")))), Admission::Refuse);
}

void tst_receiverTrust::aBadTrustedEntryIsNamed()
{
    QFile file(rig->settingsPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The good entry comes first, so the error has to pick out the second one by name.
    file.write("[Trusted]\nRemotes=127.0.0.2 slideshow.example\n");
    file.close();
    try {
        TrustList list(rig->settingsPath());
        QFAIL("read without a word");
    } catch (const TolvaneError &error) {
        QVERIFY2(error.description().contains(QLatin1String("\"slideshow.example\" is not an address")),
                 qPrintable(error.description()));
    }
}

void tst_receiverTrust::theUsersButtonLinesStayWhenTrustIsWritten()
{
    QFile file(rig->settingsPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    const QByteArray mine = "; my bindings\n[Buttons]\nSlower=Ctrl+Shift+Left\n";
    file.write(mine + "\n[Trusted]\nRemotes=127.0.0.5\n");
    file.close();
    TrustList list(rig->settingsPath());
    list.allowAlways(QHostAddress(QStringLiteral("::ffff:127.0.0.6")));
    list.remove(QStringLiteral("127.0.0.5"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The list is still alive here, so allowAlways() and remove() must have written the file
    // themselves. The comparison is byte for byte: the comment, the [Buttons] section and the
    // blank line have to come through unchanged.
    QCOMPARE(file.readAll(), mine + "\n[Trusted]\nRemotes=127.0.0.6\n");
    file.close();
    // The buttons' reader takes the file with its [Trusted] section.
    QCOMPARE(buttonActionText(readButtonActions(rig->settingsPath())[4]), QStringLiteral("Ctrl+Shift+Left"));
    // A second list, read afresh from the file, shows that what was written can be read back.
    QCOMPARE(TrustList(rig->settingsPath()).remotes(), QStringList{"127.0.0.6"});
}

QTEST_GUILESS_MAIN(tst_receiverTrust)
#include "tst_receiverTrust.moc"
