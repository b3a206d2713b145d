// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/make/makeFirewallCheck.h"

#include <QCoreApplication>
#include <QDir>
#include <QtTest>

// What the receiver's window says about the firewall, for each state the
// check can find; and this system's own check, which answers (on Linux and
// on Wine, which has no firewall to ask, Unknown or Open: nothing to say).
class tst_FirewallCheck : public QObject
{
    Q_OBJECT

  private slots:
    void eachStateHasItsAdvice_data();
    void eachStateHasItsAdvice();
    void thisSystemsCheckAnswers();
};

void tst_FirewallCheck::eachStateHasItsAdvice_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QStringList>("words");
    QTest::newRow("open: nothing to say") << int(FirewallState::Open) << QStringList();
    QTest::newRow("unknown: nothing to say") << int(FirewallState::Unknown) << QStringList();
    QTest::newRow("a public network: make it private")
        << int(FirewallState::PublicNetwork)
        << QStringList{QStringLiteral("Public"), QStringLiteral("phones and remotes"),
                       QStringLiteral("Private network")};
    QTest::newRow("blocked: allow it")
        << int(FirewallState::Blocked)
        << QStringList{QStringLiteral("blocks Tolvane Receiver"),
                       QStringLiteral("Allow an app through firewall"), QStringLiteral("Private networks")};
}

void tst_FirewallCheck::eachStateHasItsAdvice()
{
    QFETCH(int, state);
    QFETCH(QStringList, words);
    const QString advice = QString::fromStdString(firewallAdvice(static_cast<FirewallState>(state)));
    QCOMPARE(advice.isEmpty(), words.isEmpty());
    for (const QString &word : words)
        QVERIFY2(advice.contains(word), qPrintable(advice));
}

void tst_FirewallCheck::thisSystemsCheckAnswers()
{
    const std::string self = QDir::toNativeSeparators(QCoreApplication::applicationFilePath()).toStdString();
    const FirewallState state = makeFirewallCheck()->stateFor(self);
    qInfo("the firewall check says %d for %s", int(state), self.c_str());
#if defined(_WIN32)
    // Wine's firewall object knows no profile and no rule; a real Windows
    // may say anything.
    if (qEnvironmentVariableIsSet("TOLVANE_THROWAWAY_PREFIX"))
        QVERIFY(state == FirewallState::Unknown || state == FirewallState::Open);
#else
    QCOMPARE(state, FirewallState::Unknown);
#endif
}

QTEST_GUILESS_MAIN(tst_FirewallCheck)
#include "tst_FirewallCheck.moc"
