// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "receiver/core/WordReader.h"
#include "words/commandTable.h"

#include <QtTest>

// The reader over every way the bytes of a stream can be cut into reads.
class tst_wordReader : public QObject
{
    Q_OBJECT

  private slots:
    void readsTheSameWhereverReadsAreCut_data();
    void readsTheSameWhereverReadsAreCut();
    void holdsCommand1UntilTheNextByteDecides_data();
    void holdsCommand1UntilTheNextByteDecides();
    void closesAfterAKibibyteThatFormsNoWord_data();
    void closesAfterAKibibyteThatFormsNoWord();
};

namespace {

// Turns the reader's indexes into commandTable into text, so that a failed comparison shows words
// instead of numbers.
QStringList wordsOf(const std::vector<std::size_t> &rows)
{
    QStringList words;
    for (const std::size_t row : rows)
        words << QLatin1String(commandTable.at(row).word);
    return words;
}

struct Outcome
{
    QStringList words;
    quint64 skipped = 0;
    // Turns false at the first read that returns false, and stays false whatever later reads
    // return.
    bool open = true;
};

// Reads the pieces in turn, then ends the stream.
Outcome readPieces(const QList<QByteArray> &pieces)
{
    WordReader reader;
    std::vector<std::size_t> rows;
    Outcome outcome;
    // read() stands before the && so that it still runs after an earlier read returned false. The
    // later pieces then show that a closed reader gives no more words.
    for (const QByteArray &piece : pieces)
        outcome.open =
            reader.read(std::string_view(piece.constData(), static_cast<std::size_t>(piece.size())), rows)
            && outcome.open;
    // The end of the stream settles a held command1, which would otherwise never reach rows. An
    // unfinished word such as "comman" gives nothing and is not counted as skipped.
    reader.release(rows);
    outcome.words = wordsOf(rows);
    outcome.skipped = reader.skippedBytes();
    return outcome;
}

// There are no separators, so the reader has to find where each word ends from the bytes alone.
QByteArray allWords()
{
    QByteArray bytes;
    for (const CommandRow &row : commandTable)
        bytes += row.word;
    return bytes;
}

QStringList allWordTexts()
{
    QStringList words;
    for (const CommandRow &row : commandTable)
        words << QLatin1String(row.word);
    return words;
}

} // namespace

void tst_wordReader::readsTheSameWhereverReadsAreCut_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<int>("skipped");

    // addRow() formats the row's name as printf does. In the row for command1 the word comes out
    // only through the release() at the end of readPieces().
    for (const CommandRow &row : commandTable)
        QTest::addRow("%s alone", row.word)
            << QByteArray(row.word) << QStringList{QLatin1String(row.word)} << 0;
    QTest::newRow("all twelve back to back") << allWords() << allWordTexts() << 0;
    QTest::newRow("command1 then command10")
        << QByteArray("command1command10") << QStringList{"command1", "command10"} << 0;
    QTest::newRow("command12 then command1")
        << QByteArray("command12command1") << QStringList{"command12", "command1"} << 0;
    QTest::newRow("Back twice") << QByteArray("command2command2") << QStringList{"command2", "command2"} << 0;
    QTest::newRow("Music On and Off as sent")
        << QByteArray("command8command7") << QStringList{"command8", "command7"} << 0;
    QTest::newRow("command1x: the x decides, then is skipped")
        << QByteArray("command1x") << QStringList{"command1"} << 1;
    QTest::newRow("command13 is command1 and a stray 3")
        << QByteArray("command13") << QStringList{"command1"} << 1;
    // No word goes on with 0 after "command", so these 8 bytes are skipped, and the reader must
    // start afresh at the next c to find command4.
    QTest::newRow("command0 is no word") << QByteArray("command0command4") << QStringList{"command4"} << 8;
    QTest::newRow("a leading zero is no word") << QByteArray("command03") << QStringList{} << 9;
    QTest::newRow("upper case is no word") << QByteArray("Command1COMMAND2") << QStringList{} << 16;
    QTest::newRow("garbage before") << QByteArray("\r\nhello command3") << QStringList{"command3"} << 8;
    // The length 20 is given because the text holds a zero byte, where QByteArray would otherwise
    // stop. The 4 skipped bytes are a space, 0x00, 0xff and a space.
    QTest::newRow("garbage between") << QByteArray("command3 \x00\xff command4", 20)
                                     << QStringList{"command3", "command4"} << 4;
    QTest::newRow("garbage after") << QByteArray("command5\n") << QStringList{"command5"} << 1;
    // The c that breaks one try has to begin the next. "comm" (4 bytes) and "command" (7 bytes)
    // are skipped, 11 in all, and command6 is still found.
    QTest::newRow("a word inside a broken one")
        << QByteArray("commcommandcommand6") << QStringList{"command6"} << 11;
    QTest::newRow("a line end after each word")
        << QByteArray("command1\r\ncommand10\r\n") << QStringList{"command1", "command10"} << 4;
    QTest::newRow("unfinished at the end is dropped")
        << QByteArray("command9comman") << QStringList{"command9"} << 0;
    // 6 bytes for PgDown, 4 for {F5} and 4 for the escape sequence make the 14 skipped.
    QTest::newRow("text that looks like a key is never typed")
        << QByteArray("PgDown{F5}\x1b[6~") << QStringList{} << 14;
    QTest::newRow("nothing") << QByteArray() << QStringList{} << 0;
}

void tst_wordReader::readsTheSameWhereverReadsAreCut()
{
    QFETCH(QByteArray, stream);
    QFETCH(QStringList, words);
    QFETCH(int, skipped);

    const Outcome whole = readPieces({stream});
    QCOMPARE(whole.words, words);
    QCOMPARE(whole.skipped, static_cast<quint64>(skipped));
    QVERIFY(whole.open);

    // Both ends are included, so an empty first piece and an empty last piece are tried too. In
    // command10, the cut after the 1 checks that the end of a read alone does not complete
    // command1.
    for (int cut = 0; cut <= stream.size(); ++cut) {
        const Outcome split = readPieces({stream.left(cut), stream.mid(cut)});
        QVERIFY2(split.words == words && split.skipped == static_cast<quint64>(skipped),
                 qPrintable(QStringLiteral("cut after byte %1: %2").arg(cut).arg(split.words.join(u' '))));
    }
    // One byte to a read makes every possible cut at once, so the reader cannot depend on seeing
    // two bytes together.
    QList<QByteArray> bytes;
    for (const char byte : stream)
        bytes << QByteArray(1, byte);
    QCOMPARE(readPieces(bytes).words, words);
}

void tst_wordReader::holdsCommand1UntilTheNextByteDecides_data()
{
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<bool>("holding");
    // True where release() is called between the two reads, as when the wait for a deciding byte
    // runs out.
    QTest::addColumn<bool>("waitEnds");
    QTest::addColumn<QByteArray>("next");
    QTest::addColumn<QStringList>("words");

    QTest::newRow("0 makes command10")
        << QByteArray("command1") << true << false << QByteArray("0") << QStringList{"command10"};
    QTest::newRow("1 makes command11")
        << QByteArray("command1") << true << false << QByteArray("1") << QStringList{"command11"};
    QTest::newRow("2 makes command12")
        << QByteArray("command1") << true << false << QByteArray("2") << QStringList{"command12"};
    QTest::newRow("x completes command1")
        << QByteArray("command1") << true << false << QByteArray("x") << QStringList{"command1"};
    QTest::newRow("the next word completes it")
        << QByteArray("command1") << true << false << QByteArray("command2")
        << QStringList{"command1", "command2"};
    QTest::newRow("the wait ends it: a late 0 is a stray byte")
        << QByteArray("command1") << true << true << QByteArray("0") << QStringList{"command1"};
    // release() gives the first command1. The second is held anew and completed by the c of
    // command2.
    QTest::newRow("a word after the wait is read")
        << QByteArray("command1") << true << true << QByteArray("command1command2")
        << QStringList{"command1", "command1", "command2"};
    QTest::newRow("command2 is never held")
        << QByteArray("command2") << false << false << QByteArray() << QStringList{"command2"};
    // release() settles only a held command1: "comman" stays in the reader, and "d4" can still
    // finish it.
    QTest::newRow("an unfinished word is not held, and waits")
        << QByteArray("comman") << false << true << QByteArray("d4") << QStringList{"command4"};
    QTest::newRow("held behind a word that came first")
        << QByteArray("command3command1") << true << false << QByteArray("1")
        << QStringList{"command3", "command11"};
}

void tst_wordReader::holdsCommand1UntilTheNextByteDecides()
{
    QFETCH(QByteArray, first);
    QFETCH(bool, holding);
    QFETCH(bool, waitEnds);
    QFETCH(QByteArray, next);
    QFETCH(QStringList, words);

    WordReader reader;
    std::vector<std::size_t> rows;
    QVERIFY(reader.read(std::string_view(first.constData(), static_cast<std::size_t>(first.size())), rows));
    QCOMPARE(reader.holding(), holding);
    // The word must not be in rows yet: once given out it could not be taken back if a 0 then made
    // it command10.
    if (holding)
        QVERIFY(!wordsOf(rows).contains(QStringLiteral("command1")));
    if (waitEnds) {
        reader.release(rows);
        QVERIFY(!reader.holding());
    }
    // In the command2 row next is empty, so this also checks that a read of no bytes returns true
    // and adds nothing.
    QVERIFY(reader.read(std::string_view(next.constData(), static_cast<std::size_t>(next.size())), rows));
    // rows is not cleared between the calls, so it holds the words from both reads and from
    // release(), in the order they came.
    QCOMPARE(wordsOf(rows), words);
}

void tst_wordReader::closesAfterAKibibyteThatFormsNoWord_data()
{
    QTest::addColumn<QList<QByteArray>>("pieces");
    QTest::addColumn<bool>("open");
    QTest::addColumn<QStringList>("words");

    // One byte below the limit, so that a single further x decides whether the reader closes.
    const QByteArray almost(WordReader::garbageLimit - 1, 'x');
    QTest::newRow("one byte short, then a word")
        << QList<QByteArray>{almost + "command2"} << true << QStringList{"command2"};
    QTest::newRow("the limit, then a word that comes too late")
        << QList<QByteArray>{almost + "x" + "command2"} << false << QStringList{};
    // The count has to outlive the read that began it. The second piece reaches the limit, and
    // command2 is still passed in afterwards but gives nothing.
    QTest::newRow("counted across reads")
        << QList<QByteArray>{almost, "x", "command2"} << false << QStringList{};
    // Closing drops only what follows the limit: command3 was complete before the run of x began,
    // so it stays in rows, while command4 is lost.
    QTest::newRow("a word before it in the same read still counts")
        << QList<QByteArray>{"command3" + almost + "x" + "command4"} << false << QStringList{"command3"};
    // The two runs together are well over the limit, but command5 between them sets the count back
    // to zero.
    QTest::newRow("each word starts the count again")
        << QList<QByteArray>{almost + "command5" + almost + "command6"} << true
        << QStringList{"command5", "command6"};
    // 172 times 6 is 1032 bytes. The last "comman" could still become a word, which leaves 1026
    // that cannot, just over a kibibyte of 1024.
    QTest::newRow("broken beginnings of words count too")
        << QList<QByteArray>{QByteArray("comman").repeated(172)} << false << QStringList{};
}

void tst_wordReader::closesAfterAKibibyteThatFormsNoWord()
{
    QFETCH(QList<QByteArray>, pieces);
    QFETCH(bool, open);
    QFETCH(QStringList, words);

    const Outcome outcome = readPieces(pieces);
    QCOMPARE(outcome.open, open);
    QCOMPARE(outcome.words, words);
    // A closed reader must not go on counting without end. The bound is twice the limit because
    // the row with two runs skips 2 * (garbageLimit - 1) bytes and rightly stays open.
    QVERIFY(outcome.skipped <= WordReader::garbageLimit * 2);
}

// No application object is made, as the tests drive the reader by direct calls and need no event
// loop.
QTEST_APPLESS_MAIN(tst_wordReader)
#include "tst_wordReader.moc"
