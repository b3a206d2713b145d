// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/readPort.h"
#include "platform/TolvaneError.h"
#include "support/widgets/testMain.h"

#include <QLocale>

// Pins down how readPort turns typed text into a 32-bit number. One table lists texts that must
// give a value without an exception, the other texts that must raise a TolvaneError because the
// rounded result doesn't fit. Together the rows fix the grammar: blanks are skipped, reading stops
// at the first character that can't continue the number, and exact halves round to the even
// neighbour. A last test repeats two readings under German settings, which apply to the whole
// process and so are put back before anything is compared.
class tst_readPort : public QObject
{
    Q_OBJECT

  private slots:
    void reads_data();
    void reads();
    void overflows_data();
    void overflows();
    void ignoresTheUsersLocale();
};

void tst_readPort::reads_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint32>("port");
    QTest::newRow("plain digits") << QStringLiteral("50001") << 50001;
    QTest::newRow("blanks inside the digits") << QStringLiteral("50 001") << 50001;
    QTest::newRow("tabs and line feeds skipped") << QStringLiteral("\t5\n0 0\t0 1\n") << 50001;
    QTest::newRow("blank between sign and digits") << QStringLiteral("- 3") << -3;
    QTest::newRow("letters after the number") << QStringLiteral("8080abc") << 8080;
    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("not a number") << QStringLiteral("port") << 0;
    QTest::newRow("only a sign") << QStringLiteral("-") << 0;
    QTest::newRow("only a point") << QStringLiteral(".") << 0;
    QTest::newRow("negative kept") << QStringLiteral("-3") << -3;
    QTest::newRow("plus sign") << QStringLiteral("+21") << 21;
    // An exact half goes to the even neighbour: 80.5 gives 80 and 81.5 gives 82, while 80.50001 is
    // past the half and gives 81.
    QTest::newRow("exact half goes to even, down") << QStringLiteral("80.5") << 80;
    QTest::newRow("exact half goes to even, up") << QStringLiteral("81.5") << 82;
    QTest::newRow("negative half to even") << QStringLiteral("-2.5") << -2;
    QTest::newRow("just under a half") << QStringLiteral("80.49999") << 80;
    QTest::newRow("just over a half") << QStringLiteral("80.50001") << 81;
    QTest::newRow("a half rounds to zero") << QStringLiteral("0.5") << 0;
    QTest::newRow("point without integer part") << QStringLiteral(".75") << 1;
    QTest::newRow("second point ends it") << QStringLiteral("1.2.3") << 1;
    QTest::newRow("comma ends it") << QStringLiteral("50,001") << 50;
    QTest::newRow("exponent") << QStringLiteral("5e4") << 50000;
    QTest::newRow("exponent with sign") << QStringLiteral("5000E+1") << 50000;
    QTest::newRow("negative exponent") << QStringLiteral("500010e-1") << 50001;
    QTest::newRow("D exponent") << QStringLiteral("8d1") << 80;
    QTest::newRow("exponent without digits ignored") << QStringLiteral("80e") << 80;
    QTest::newRow("exponent sign without digits") << QStringLiteral("80e+x") << 80;
    QTest::newRow("leading zeros") << QStringLiteral("000000000000000000000000080") << 80;
    QTest::newRow("tiny number") << QStringLiteral("1e-400") << 0;
    QTest::newRow("tiny negative number") << QStringLiteral("-0.0000001") << 0;
    QTest::newRow("largest") << QStringLiteral("2147483647") << 2147483647;
    // Written as a subtraction because 2147483648 doesn't fit an int, so the negated literal would
    // have a wider type than the column.
    QTest::newRow("smallest") << QStringLiteral("-2147483648") << int(-2147483647 - 1);
    // The tie lies between -2147483648 and -2147483649; the even one is in range, so this is no
    // overflow.
    QTest::newRow("half below smallest to even") << QStringLiteral("-2147483648.5") << int(-2147483647 - 1);
    QTest::newRow("huge negative exponent") << QStringLiteral("1e-99999999999999999999") << 0;
    const QString zeros(150000, u'0');
    // The value is exactly 1, yet the digits alone are far beyond a double, so digits and exponent
    // must be weighed together.
    QTest::newRow("150,000 zeros taken back by the exponent")
        << u'1' + zeros + QStringLiteral("e-150000") << 1;
    // The 5 is decimal place 150,001, so the value is 5 times 10 to the power 150005 - 150001 = 4,
    // which is 50000.
    QTest::newRow("150,000 zeros after the point") << u'.' + zeros + QStringLiteral("5e150005") << 50000;
    // The exponent doesn't fit even 64 bits; it must still count as hugely negative and not wrap
    // round.
    QTest::newRow("a long run of digits and an exponent far too small")
        << QString(200000, u'9') + QStringLiteral("e-99999999999999999999") << 0;
}

void tst_readPort::reads()
{
    QFETCH(QString, text);
    QFETCH(qint32, port);
    // Starts as a value that differs from the expected one, so a reading that assigned nothing
    // can't pass: for port 0 it is -1.
    qint32 read = ~port;
    QVERIFY_THROWS_NO_EXCEPTION(read = readPort(text));
    QCOMPARE(read, port);
}

void tst_readPort::overflows_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("one past the largest") << QStringLiteral("2147483648");
    // The mirror of the half below the smallest: here the even neighbour is 2147483648, which is
    // out of range.
    QTest::newRow("half past the largest rounds up") << QStringLiteral("2147483647.5");
    QTest::newRow("one below the smallest") << QStringLiteral("-2147483649");
    QTest::newRow("many digits") << QStringLiteral("99999999999999999999999999");
    QTest::newRow("beyond a double") << QStringLiteral("1e400");
    QTest::newRow("huge exponent") << QStringLiteral("1e99999999999999999999");
    // What remains is 1 followed by 10,000 zeros, still far too large.
    QTest::newRow("150,000 zeros partly taken back")
        << u'1' + QString(150000, u'0') + QStringLiteral("e-140000");
    QTest::newRow("tiny mantissa, huge exponent")
        << QStringLiteral("0.") + QString(150000, u'0') + QStringLiteral("1e99999999999999999999");
}

void tst_readPort::overflows()
{
    QFETCH(QString, text);
    try {
        readPort(text);
        QFAIL("no overflow error");
    } catch (const TolvaneError &error) {
        QVERIFY(error.description().contains(QStringLiteral("Overflow")));
        // It names the start of what was typed, never pages of it.
        QVERIFY2(error.description().size() < 100, qPrintable(error.description()));
        // Even for the rows of 150,000 characters, the first ten must be quoted while the whole
        // description stays under 100.
        QVERIFY(error.description().contains(text.left(10)));
    } catch (...) {
        QFAIL("an error of another kind");
    }
}

void tst_readPort::ignoresTheUsersLocale()
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    const qint32 port = readPort(QStringLiteral("80.5"));
    // With a German decimal comma this would be 80.9 and round to 81; 80 shows that the comma
    // ended the number.
    const qint32 withComma = readPort(QStringLiteral("80,9"));
    // Put back before the comparisons, because a failed QCOMPARE leaves the function at once.
    std::setlocale(LC_ALL, "C");
    QLocale::setDefault(before);
    QCOMPARE(port, 80);
    QCOMPARE(withComma, 80);
}

TOLVANE_TEST_MAIN(tst_readPort)
#include "tst_readPort.moc"
