// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "receiver/core/LogClock.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QThread>
#include <QtTest>

// The log's time stamps, which keep the date and time of day of the last
// second they saw: each must still be the local time of its own moment,
// across the turn of a second.
class tst_logClock : public QObject
{
    Q_OBJECT

  private slots:
    void aLineIsStampPeerAndText_data();
    void aLineIsStampPeerAndText();
    void eachStampIsItsOwnMomentAcrossSeconds();
};

void tst_logClock::aLineIsStampPeerAndText_data()
{
    QTest::addColumn<QString>("peer");
    QTest::addColumn<QString>("text");
    QTest::newRow("a remote's word") << QStringLiteral("127.0.0.1:50432")
                                     << QStringLiteral("command2 Back: PgUp");
    QTest::newRow("the receiver's own line") << QStringLiteral("-") << QStringLiteral("paused");
    QTest::newRow("a phone, with its name") << QStringLiteral("[::1]:1 \"Rosé's phone\"") << QString();
}

void tst_logClock::aLineIsStampPeerAndText()
{
    QFETCH(QString, peer);
    QFETCH(QString, text);
    LogClock clock;
    const QString line = clock.line(peer, text);
    static const QRegularExpression stamp(
        QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}  "));
    QVERIFY2(stamp.match(line).hasMatch(), qPrintable(line));
    QCOMPARE(line.mid(25), peer + QStringLiteral("  ") + text);
}

void tst_logClock::eachStampIsItsOwnMomentAcrossSeconds()
{
    LogClock clock;
    const auto stampOf = [](const QString &line) {
        return QDateTime::fromString(line.left(23), QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    };
    const QDateTime start = QDateTime::currentDateTime();
    int turns = 0;
    QDateTime last;
    while (turns < 2) {
        // Whole milliseconds: the stamp cuts, it does not round.
        const QDateTime before = QDateTime::fromMSecsSinceEpoch(QDateTime::currentMSecsSinceEpoch());
        const QDateTime stamped = stampOf(clock.line(QStringLiteral("-"), QString()));
        const QDateTime after = QDateTime::currentDateTime();
        QVERIFY(stamped.isValid());
        QVERIFY2(before <= stamped && stamped <= after, qPrintable(stamped.toString(Qt::ISODateWithMs)));
        if (last.isValid() && stamped.time().second() != last.time().second())
            ++turns;
        last = stamped;
        QVERIFY2(start.msecsTo(after) < 10000, "no second turned in ten seconds");
        QThread::msleep(7);
    }
}

QTEST_GUILESS_MAIN(tst_logClock)
#include "tst_logClock.moc"
