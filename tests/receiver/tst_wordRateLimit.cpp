// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "receiver/core/WordRateLimit.h"

#include <QtTest>

// The limit on its own, with the times given: which words of a run of
// arrivals are made ("+") and which are dropped ("-").
class tst_wordRateLimit : public QObject
{
    Q_OBJECT

  private slots:
    // Qt Test calls this first, then runs takes() once for each row added here.
    void takes_data();
    void takes();
};

void tst_wordRateLimit::takes_data()
{
    QTest::addColumn<int>("perSecond");
    QTest::addColumn<int>("burst");
    QTest::addColumn<QList<int>>("arrivals");
    QTest::addColumn<QString>("taken");

    QTest::newRow("a burst up to its size at once")
        << 20 << 3 << QList<int>{0, 0, 0} << QStringLiteral("+++");
    QTest::newRow("beyond the burst, dropped")
        << 20 << 3 << QList<int>{0, 0, 0, 0, 1} << QStringLiteral("+++--");
    // A refused word does not restart the wait: 49 is refused, yet 50 passes, being 50 ms after
    // the word made at 0.
    QTest::newRow("one more every 50 ms at 20 a second")
        << 20 << 1 << QList<int>{0, 49, 50, 99, 100} << QStringLiteral("+-+-+");
    // A minute at 20 a second would earn 1200 words, but no more than the burst of 2 is kept, so
    // the third word at 60000 is dropped.
    QTest::newRow("a pause gives back no more than the burst")
        << 20 << 2 << QList<int>{0, 0, 60000, 60000, 60000} << QStringLiteral("++++-");
    QTest::newRow("a person's fast presses, 8 a second, are all made")
        << 20 << 10 << QList<int>{0, 125, 250, 375, 500, 625, 750, 875, 1000} << QStringLiteral("+++++++++");
    // The refusals at 0 and 40 do not move the start of the wait back from 1000: 1049 is still 1
    // ms short, and 1050 passes.
    QTest::newRow("a clock going back gives nothing")
        << 20 << 1 << QList<int>{1000, 0, 40, 1049, 1050} << QStringLiteral("+---+");
    // A rate of 0 turns the limit off, so a burst of 1 still lets four words through at the same
    // instant.
    QTest::newRow("no limit") << 0 << 1 << QList<int>{0, 0, 0, 0} << QStringLiteral("++++");
}

void tst_wordRateLimit::takes()
{
    QFETCH(int, perSecond);
    QFETCH(int, burst);
    QFETCH(QList<int>, arrivals);
    QFETCH(QString, taken);

    WordRateLimit limit(perSecond, burst);
    QString seen;
    for (const int at : arrivals)
        seen += limit.take(at) ? QLatin1Char('+') : QLatin1Char('-');
    QCOMPARE(seen, taken);
    // takeDropped() hands over the count and clears it, so the second call must give 0 even in
    // rows that dropped words.
    QCOMPARE(limit.takeDropped(), static_cast<std::uint64_t>(taken.count(QLatin1Char('-'))));
    QCOMPARE(limit.takeDropped(), std::uint64_t(0));
}

QTEST_APPLESS_MAIN(tst_wordRateLimit)
#include "tst_wordRateLimit.moc"
