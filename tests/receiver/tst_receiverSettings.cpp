// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/TolvaneError.h"
#include "receiver/core/AllowList.h"
#include "receiver/core/ButtonAction.h"
#include "receiver/core/ProgramBindings.h"
#include "receiver/core/Receiver.h"
#include "receiver/core/addressTexts.h"
#include "receiver/core/keyNames.h"
#include "words/commandTable.h"

#include <QTemporaryDir>
#if defined(Q_OS_UNIX)
#include <sys/stat.h>
#endif
#include <QtTest>

// What a user writes in the settings file and on the command line, and what
// the receiver makes of it.
class tst_receiverSettings : public QObject
{
    Q_OBJECT

  private slots:
    // Qt Test runs a slot ending in _data first, then calls the slot of the same name without the
    // suffix once per row, so the two names of a pair must change together.
    void readsActions_data();
    void readsActions();
    void refusesWhatIsNoAction_data();
    void refusesWhatIsNoAction();
    void defaultsFollowTheButtonNamesNotTheWords();
    void theFileOverridesOnlyWhatItNames();
    void refusesAWrongFileNamingWhatIsWrong_data();
    void refusesAWrongFileNamingWhatIsWrong();
    void thePrintedTableReadsBackTheSame();
    void readsAddressRanges_data();
    void readsAddressRanges();
    void namesThePartWithALeadingZero_data();
    void namesThePartWithALeadingZero();
    void theDefaultAllowListKeepsToTheLocalNetwork_data();
    void theDefaultAllowListKeepsToTheLocalNetwork();
    void rangesMatchMappedPeersAndOwnNetworks_data();
    void rangesMatchMappedPeersAndOwnNetworks();
    void aFileThatIsNoRegularFileIsRefused();
    void messagesQuoteAShortEscapedFormOfTheText_data();
    void messagesQuoteAShortEscapedFormOfTheText();
    void eachProgramStartsAndStopsItsShow_data();
    void eachProgramStartsAndStopsItsShow();
    void theUsersFileAddsAProgramAndChangesOneButtonOfAnother();
    void theProgramsTableReadsBackTheSame();
    void peersAreWrittenWithTheirScope_data();
    void peersAreWrittenWithTheirScope();
    void offersOnlyAddressesAnotherComputerCanType_data();
    void offersOnlyAddressesAnotherComputerCanType();

  private:
    // Returns the path of a new file that holds exactly these bytes. It ends the whole run if the
    // file cannot be written, so callers use the path without checking.
    QString writeFile(const QByteArray &text);
    // Shared by the tests of this object. The directory and what was written into it go away when
    // the object is destroyed, so a file made by one test stays on disk during the later ones.
    QTemporaryDir folder;
    // Raised before use, so the first file is receiver1.conf, the next receiver2.conf.
    int files = 0;
};

// Takes bytes, not a QString, and opens without the Text flag: a test decides itself about
// byte-order marks, NULs and line ends, and \n stays \n on every platform.
QString tst_receiverSettings::writeFile(const QByteArray &text)
{
    // A new name each time: QSettings keeps what it read of a path.
    const QString path = folder.filePath(QStringLiteral("receiver%1.conf").arg(++files));
    // The QFile closes, and so flushes, when it leaves scope at the return. The caller therefore
    // finds the whole text on disk.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// Spellings that are accepted, with the one form in which buttonActionText() gives them back.
void tst_receiverSettings::readsActions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("written");

    QTest::newRow("a plain key") << QStringLiteral("PgDown") << QStringLiteral("PgDown");
    QTest::newRow("another spelling") << QStringLiteral("page down") << QStringLiteral("PgDown");
    QTest::newRow("a letter in lower case") << QStringLiteral("b") << QStringLiteral("B");
    QTest::newRow("a digit") << QStringLiteral("7") << QStringLiteral("7");
    QTest::newRow("F24") << QStringLiteral("f24") << QStringLiteral("F24");
    // Modifiers may come in any order and case but are written in a fixed one, Ctrl before Shift,
    // so two spellings of one combination end up as the same text.
    QTest::newRow("modifiers in any order, written in one")
        << QStringLiteral("Shift+ctrl+F5") << QStringLiteral("Ctrl+Shift+F5");
    QTest::newRow("blanks around the parts") << QStringLiteral(" Alt + Tab ") << QStringLiteral("Alt+Tab");
    QTest::newRow("Super is Meta") << QStringLiteral("Super+D") << QStringLiteral("Meta+D");
    QTest::newRow("a media key") << QStringLiteral("media play/pause") << QStringLiteral("Media Play/Pause");
    QTest::newRow("a window action") << QStringLiteral("minimize WINDOW")
                                     << QStringLiteral("Minimize window");
    // Empty text and "none" are valid: both parse to the action that does nothing, which is
    // written as empty text. That differs from a refused text, which gives no action at all.
    QTest::newRow("nothing") << QString() << QString();
    QTest::newRow("None") << QStringLiteral("none") << QString();
}

void tst_receiverSettings::readsActions()
{
    QFETCH(QString, text);
    QFETCH(QString, written);

    const std::optional<ButtonAction> action = parseButtonAction(text);
    // QVERIFY returns from the slot when it fails, so the dereference below is reached only with a
    // value.
    QVERIFY(action);
    QCOMPARE(buttonActionText(*action), written);
    // The written form must parse to the same action again: "page down" is written as PgDown, and
    // PgDown has to mean that same key. Printed settings could not be read back otherwise.
    QCOMPARE(parseButtonAction(written), action);
}

void tst_receiverSettings::refusesWhatIsNoAction_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("an unknown key") << QStringLiteral("PageDn");
    // The function keys end at F24, which readsActions_data() accepts. F0 and F25 lie just
    // outside, and F05 shows that a padded number is not taken for F5.
    QTest::newRow("F0") << QStringLiteral("F0");
    QTest::newRow("F25") << QStringLiteral("F25");
    QTest::newRow("F05") << QStringLiteral("F05");
    QTest::newRow("a modifier alone") << QStringLiteral("Ctrl");
    // The repeat is spelled differently, so comparing the parts as plain text would not find it.
    QTest::newRow("a modifier twice") << QStringLiteral("Ctrl+Control+A");
    QTest::newRow("two keys") << QStringLiteral("A+B");
    // Here a key is missing after the separator. Only a text that is empty as a whole means "do
    // nothing".
    QTest::newRow("an empty key") << QStringLiteral("Ctrl+");
    QTest::newRow("text to type") << QStringLiteral("hello");
    // The plus sign separates the parts of a combination, so it cannot also stand for its own key.
    QTest::newRow("a sign that needs a name") << QStringLiteral("+");
}

void tst_receiverSettings::refusesWhatIsNoAction()
{
    QFETCH(QString, text);
    // The parser has to return nullopt here. An empty action would be a silent acceptance: the
    // button would do nothing and the user would never hear of the mistake.
    QVERIFY(!parseButtonAction(text));
}

// Guards the pairing of buttons and default keys. The defaults are looked up by button name, so a
// change in the order of commandTable must not move a key to another button.
void tst_receiverSettings::defaultsFollowTheButtonNamesNotTheWords()
{
    const ButtonActions actions = defaultButtonActions();
    // Music On sends command8: the play key belongs to that word.
    QCOMPARE(QLatin1String(commandTable[buttonRow("Music On").value()].word), QLatin1String("command8"));
    // Empty text means unbound: Slower, Faster and Quit Slideshow make no key until the user gives
    // them one.
    const QList<QPair<const char *, QString>> expected{
        {"Forward", "PgDown"},
        {"Back", "PgUp"},
        {"Start", "F5"},
        {"Stop", "Esc"},
        {"Slower", ""},
        {"Faster", ""},
        {"Music On", "Media Play"},
        {"Music Off", "Media Pause"},
        {"Minimize", "Minimize window"},
        {"Maximize", "Maximize window"},
        {"Normal", "Normal window"},
        {"Quit Slideshow", ""},
    };
    // value() throws if the table has no button of that name, so a renamed button fails the test
    // instead of reading some other row.
    for (const auto &[button, text] : expected)
        QCOMPARE(buttonActionText(actions[buttonRow(button).value()]), text);
}

// Starts from the defaults and changes just the four buttons the file names; the remaining rows
// must compare equal to the defaults.
void tst_receiverSettings::theFileOverridesOnlyWhatItNames()
{
    // Four cases in one file: a button without a default gets a key, a default is replaced, an
    // empty value takes a default away, and a name in lower case with blanks around the "=" still
    // finds its button.
    const QString path = writeFile("; mine\n[Buttons]\nSlower=Ctrl+Shift+Left\nForward=Right\n"
                                   "Music On=\nquit slideshow = Alt+F4\n");
    const ButtonActions actions = readButtonActions(path);
    ButtonActions expected = defaultButtonActions();
    expected[buttonRow("Slower").value()] = *parseButtonAction(QStringLiteral("Ctrl+Shift+Left"));
    expected[buttonRow("Forward").value()] = *parseButtonAction(QStringLiteral("Right"));
    // "Music On=" must give the empty action. If an empty value were treated as not given, the
    // default Media Play would survive and the user could not switch a button off.
    expected[buttonRow("Music On").value()] = ButtonAction();
    expected[buttonRow("Quit Slideshow").value()] = *parseButtonAction(QStringLiteral("Alt+F4"));
    // Compared row by row, so that a failure can name the button.
    for (std::size_t row = 0; row < actions.size(); ++row)
        QVERIFY2(actions[row] == expected[row], commandTable[row].buttonName);

    // A file that does not exist is no error and leaves the defaults as they are; most of the
    // refusals tested below concern what a file contains.
    QVERIFY(readButtonActions(folder.filePath(QStringLiteral("absent.conf"))) == defaultButtonActions());
    // As Notepad saves it, with a byte-order mark first.
    const ButtonActions marked = readButtonActions(writeFile("\xef\xbb\xbf[Buttons]\r\nStart=F6\r\n"));
    // The mark must not stick to "[Buttons]", or the section would be unknown, and the carriage
    // return must not stay on the value, or "F6" would not be a key.
    QCOMPARE(buttonActionText(marked[buttonRow("Start").value()]), QStringLiteral("F6"));
}

void tst_receiverSettings::refusesAWrongFileNamingWhatIsWrong_data()
{
    QTest::addColumn<QByteArray>("text");
    // A piece of the expected message. The path in front of it is checked separately, because it
    // differs from row to row.
    QTest::addColumn<QString>("message");

    QTest::newRow("an unknown button")
        << QByteArray("[Buttons]\nForwards=PgDown\n") << QStringLiteral("there is no button \"Forwards\"");
    // The file speaks of buttons as the user sees them; the words sent over the network are not
    // accepted as names for them.
    QTest::newRow("a word, not a button")
        << QByteArray("[Buttons]\ncommand1=PgDown\n") << QStringLiteral("there is no button \"command1\"");
    QTest::newRow("an unknown key") << QByteArray("[Buttons]\nBack=PageUpp\n")
                                    << QStringLiteral(
                                           "line 2: \"Back=PageUpp\" is neither a key nor a window action");
    // QSettings turns a value with a comma into a list. The message still has to show the value as
    // the user wrote it, comma and blank included.
    QTest::newRow("a list") << QByteArray("[Buttons]\nBack=A, B\n")
                            << QStringLiteral("line 2: \"Back=A, B\" is neither a key nor a window action");
    QTest::newRow("outside the section")
        << QByteArray("Back=PgUp\n") << QStringLiteral("line 1: \"Back\" is not in a section");
    QTest::newRow("a line without =")
        << QByteArray("[Buttons]\nForward\n") << QStringLiteral("line 2: \"Forward\" has no \"=\"");
    QTest::newRow("words without =") << QByteArray("; mine\n[Buttons]\n\nSelf Destruct\n")
                                     << QStringLiteral("line 4: \"Self Destruct\" has no \"=\"");
    QTest::newRow("a button twice, in two cases")
        << QByteArray("[Buttons]\nForward=\nBack=PgUp\nforward=Right\n")
        << QStringLiteral("line 4: \"forward\" is given again (first on line 2)");
    QTest::newRow("a button twice for one program")
        << QByteArray("[Program evince]\nStart=F5\n[Buttons]\nStart=F6\n[program EVINCE]\nSTART=F7\n")
        << QStringLiteral("line 6: \"START\" is given again (first on line 2)");
    QTest::newRow("a program without a name")
        << QByteArray("[Program ]\nStart=F5\n") << QStringLiteral("line 2: \"Start\" is in the section");
    QTest::newRow("another section") << QByteArray("[Keys]\nBack=PgUp\n")
                                     << QStringLiteral("line 2: \"Back\" is in the section \"[Keys]\"");
}

void tst_receiverSettings::refusesAWrongFileNamingWhatIsWrong()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, message);

    const QString path = writeFile(text);
    try {
        readButtonActions(path);
        // Records a failure and returns. Without it, a reader that accepts the wrong file would
        // let the test pass.
        QFAIL("read without complaint");
    } catch (const TolvaneError &error) {
        // The path has to come first, so that the user learns which file to mend before what is
        // wrong in it.
        QVERIFY2(error.description().startsWith(path) && error.description().contains(message),
                 qPrintable(error.description()));
    }
}

// Prints a table of actions as settings text, reads that text as a settings file and expects the
// same actions in every row.
void tst_receiverSettings::thePrintedTableReadsBackTheSame()
{
    ButtonActions actions = defaultButtonActions();
    // The two changes go in opposite directions: Faster has no default and gets a key, Stop has
    // the default Esc and loses it. Were the cleared button left out of the printed text, reading
    // it back would bring Esc in again.
    actions[buttonRow("Faster").value()] = *parseButtonAction(QStringLiteral("Meta+Alt+Period"));
    actions[buttonRow("Stop").value()] = ButtonAction();
    const QString text = buttonSettingsText(actions, QStringLiteral("/nowhere"), false);
    // The word a button sends is printed as a comment line above its setting. It begins with ";",
    // so the reader passes over it when the text is read below.
    QVERIFY(text.contains(QStringLiteral("; sends command8\nMusic On=Media Play\n")));
    const QString path = writeFile(text.toUtf8());
    const ButtonActions back = readButtonActions(path);
    for (std::size_t row = 0; row < actions.size(); ++row)
        QVERIFY2(back[row] == actions[row], commandTable[row].buttonName);
}

void tst_receiverSettings::readsAddressRanges_data()
{
    // Texts to parse, never addresses to reach: nothing here opens a socket.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("range"); // empty: refused

    // An accepted row gives the range as the list prints it, which may differ from what was typed.
    QTest::newRow("an IPv4 range") << QStringLiteral("192.168.1.0/24") << QStringLiteral("192.168.1.0/24");
    // A prefix of 24 leaves the last 8 bits to the hosts. They are cleared, so .77 becomes .0 and
    // the list shows the range that it really applies.
    QTest::newRow("host bits dropped")
        << QStringLiteral("192.168.1.77/24") << QStringLiteral("192.168.1.0/24");
    // An address without a prefix means that one address: 32 bits for IPv4, 128 for IPv6 as in the
    // row for ::1.
    QTest::newRow("one IPv4 address") << QStringLiteral("10.1.2.3") << QStringLiteral("10.1.2.3/32");
    QTest::newRow("an IPv6 range") << QStringLiteral("fe80::/10") << QStringLiteral("fe80::/10");
    QTest::newRow("one IPv6 address") << QStringLiteral("::1") << QStringLiteral("::1/128");
    QTest::newRow("everything") << QStringLiteral("0.0.0.0/0") << QStringLiteral("0.0.0.0/0");
    QTest::newRow("too long a prefix") << QStringLiteral("10.0.0.0/33") << QString();
    // Ordinary number parsing takes a leading plus sign, so digits alone have to be asked for.
    QTest::newRow("a sign in the prefix") << QStringLiteral("10.0.0.0/+8") << QString();
    QTest::newRow("no prefix after the slash") << QStringLiteral("10.0.0.0/") << QString();
    // Classic inet_aton() reads 10.1 as 10.0.0.1. A list that decides who may connect accepts only
    // the four-part form, which has one reading.
    QTest::newRow("a short IPv4 form") << QStringLiteral("10.1") << QString();
    QTest::newRow("a host name") << QStringLiteral("localhost") << QString();
    QTest::newRow("a scope id") << QStringLiteral("fe80::1%eth0") << QString();
    // Some parsers take 010 as octal, which is 8, others as decimal 10. The text could thus mean
    // two different networks, and it is refused.
    QTest::newRow("a leading zero, octal to some") << QStringLiteral("010.0.0.0/8") << QString();
    QTest::newRow("leading zeros inside") << QStringLiteral("192.168.001.010") << QString();
    QTest::newRow("a leading zero in the prefix") << QStringLiteral("10.0.0.0/08") << QString();
    QTest::newRow("a zero alone is a zero") << QStringLiteral("10.0.0.0/8") << QStringLiteral("10.0.0.0/8");
    QTest::newRow("a leading zero in a mapped address") << QStringLiteral("::ffff:010.0.0.1") << QString();
    // Hexadecimal groups have no octal reading, so a leading zero is fine there; it is just not
    // written back.
    QTest::newRow("IPv6 hexadecimal with a zero")
        << QStringLiteral("2001:0db8::/32") << QStringLiteral("2001:db8::/32");
    // A mapped address has 96 fixed bits before its IPv4 part, so a prefix of 104 leaves 104 - 96
    // = 8 for IPv4.
    QTest::newRow("a mapped IPv4 range is that IPv4 range")
        << QStringLiteral("::ffff:10.0.0.0/104") << QStringLiteral("10.0.0.0/8");
    // No prefix means 128 bits here, and 128 - 96 = 32.
    QTest::newRow("one mapped address")
        << QStringLiteral("::ffff:192.168.1.5") << QStringLiteral("192.168.1.5/32");
    // Shorter than the 96 bits of the mapped block, so this stays an IPv6 range.
    QTest::newRow("every IPv6 address") << QStringLiteral("::/0") << QStringLiteral("::/0");
}

void tst_receiverSettings::readsAddressRanges()
{
    QFETCH(QString, text);
    QFETCH(QString, range);

    const std::optional<AllowList::Range> parsed = AllowList::parseRange(text);
    // Rows with an empty range expect a refusal; there is nothing to print for them.
    if (range.isEmpty()) {
        QVERIFY(!parsed);
        return;
    }
    QVERIFY(parsed);
    // The range is printed through a list that holds nothing else, so the list's text is the text
    // of this one range.
    AllowList list;
    list.add(*parsed);
    QCOMPARE(list.text(), range);
}

// leadingZeroPart() finds the dotted part that makes an address ambiguous and returns it as typed,
// so that a message can point at it.
void tst_receiverSettings::namesThePartWithALeadingZero_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("part"); // empty: none

    QTest::newRow("the first part") << QStringLiteral("010.0.0.0/8") << QStringLiteral("010");
    // Both 001 and 010 have a leading zero; the first from the left is the one returned.
    QTest::newRow("the first of two") << QStringLiteral("192.168.001.010") << QStringLiteral("001");
    // 00 is a zero followed by another digit, so it counts, while a single 0 as in the next row
    // does not.
    QTest::newRow("the last part") << QStringLiteral("10.1.2.00") << QStringLiteral("00");
    QTest::newRow("zeros alone are zeros") << QStringLiteral("0.0.0.0/0") << QString();
    // parseRange() refuses this text as well, but for its prefix. No part of the address is to
    // blame, so none is named.
    QTest::newRow("the prefix is no part") << QStringLiteral("10.0.0.0/08") << QString();
    QTest::newRow("in a mapped address") << QStringLiteral("::ffff:10.0.0.01") << QStringLiteral("01");
    QTest::newRow("IPv6 hexadecimal") << QStringLiteral("2001:0db8::/32") << QString();
    // The part has to consist of digits only. 0x1 and 01a are wrong for other reasons, and blaming
    // a leading zero would mislead the user.
    QTest::newRow("no number after the zero") << QStringLiteral("10.0x1.2.3") << QString();
    QTest::newRow("a letter later in the part") << QStringLiteral("10.01a.2.3") << QString();
    // U+0661 is a digit in Unicode, so QChar::isDigit() would say yes to it. Only the ASCII digits
    // may count.
    QTest::newRow("other digits than 0 to 9") << QStringLiteral("10.0\u0661.2.3") << QString();
}

void tst_receiverSettings::namesThePartWithALeadingZero()
{
    QFETCH(QString, text);
    QFETCH(QString, part);

    // Where no part is expected, a null and an empty QString compare equal, so either result
    // passes.
    QCOMPARE(AllowList::leadingZeroPart(text), part);
}

void tst_receiverSettings::theDefaultAllowListKeepsToTheLocalNetwork_data()
{
    // Addresses compared with the list, never reached: the refused ones sit
    // just outside each range's edge, or in the ranges kept for documentation.
    QTest::addColumn<QString>("peer");
    QTest::addColumn<bool>("allowed");

    for (const char *address :
         {"127.0.0.1", "127.9.9.9", "10.20.30.40", "172.16.0.1", "172.31.255.254", "192.168.1.101",
          "169.254.3.4", "::1", "fd12:3456::1", "fe80::1234", "::ffff:192.168.1.5"})
        QTest::newRow(address) << QString::fromLatin1(address) << true;
    for (const char *address : {"172.32.0.1", "172.15.255.255", "192.169.0.1", "11.0.0.1", "203.0.113.8",
                                "2001:db8::1", "fec0::1", "::ffff:203.0.113.8", "0.0.0.0"})
        QTest::newRow(address) << QString::fromLatin1(address) << false;
}

void tst_receiverSettings::theDefaultAllowListKeepsToTheLocalNetwork()
{
    QFETCH(QString, peer);
    QFETCH(bool, allowed);
    QCOMPARE(AllowList::localNetworks().allows(QHostAddress(peer)), allowed);
}

void tst_receiverSettings::rangesMatchMappedPeersAndOwnNetworks_data()
{
    // Addresses compared with the lists, never reached.
    QTest::addColumn<QString>("range"); // "own": the networks this computer is on
    QTest::addColumn<QString>("peer");
    QTest::addColumn<bool>("allowed");

    QTest::newRow("a mapped range holds the IPv4 peer") << "::ffff:10.0.0.0/104"
                                                        << "10.1.2.3" << true;
    QTest::newRow("a mapped range holds the mapped peer") << "::ffff:10.0.0.0/104"
                                                          << "::ffff:10.1.2.3" << true;
    QTest::newRow("a mapped range, a peer outside") << "::ffff:10.0.0.0/104"
                                                    << "11.1.2.3" << false;
    // The IPv4 addresses have their mapped form within ::/0, so the range that covers all of IPv6
    // lets them in too.
    QTest::newRow("::/0 holds IPv4 peers too") << "::/0"
                                               << "203.0.113.8" << true;
    QTest::newRow("0.0.0.0/0 holds every IPv4 peer") << "0.0.0.0/0"
                                                     << "203.0.113.8" << true;
    // The reverse does not hold: an IPv6 address that maps no IPv4 address has no place in an IPv4
    // range, not even in the widest one.
    QTest::newRow("0.0.0.0/0 holds no IPv6 peer") << "0.0.0.0/0"
                                                  << "2001:db8::1" << false;
    // The loopback interface is on 127.0.0.0/8, wherever this runs.
    QTest::newRow("this computer's own network") << "own"
                                                 << "127.0.0.3" << true;
    QTest::newRow("own networks, a documentation address") << "own"
                                                           << "203.0.113.8" << false;
}

void tst_receiverSettings::rangesMatchMappedPeersAndOwnNetworks()
{
    QFETCH(QString, range);
    QFETCH(QString, peer);
    QFETCH(bool, allowed);

    AllowList list;
    // "own" is a mark of this table and no address, so it must not reach parseRange(), whose
    // result is dereferenced unchecked below.
    if (range == QLatin1String("own"))
        list.addOwnNetworks();
    else
        list.add(*AllowList::parseRange(range));
    QCOMPARE(list.allows(QHostAddress(peer)), allowed);
    // A list with nothing in it refuses everyone. Emptiness must never come to mean "no
    // restriction".
    QCOMPARE(AllowList().allows(QHostAddress(peer)), false);
}

// Settings are read from regular files only, judged by what a path leads to and not by the path
// itself.
void tst_receiverSettings::aFileThatIsNoRegularFileIsRefused()
{
#if defined(Q_OS_UNIX)
    // A FIFO with nobody at its other end: opening it to read would wait for ever.
    const QString path = folder.filePath(QStringLiteral("fifo.conf"));
    // mkfifo() returns 0 on success. Without this check a failed call would leave no file, and an
    // absent file is read as the defaults.
    QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    try {
        readButtonActions(path);
        QFAIL("read without complaint");
    } catch (const TolvaneError &error) {
        // The message must name the kind of file as the reason, which shows that the refusal came
        // before any attempt to read.
        QVERIFY2(error.description().startsWith(path + QLatin1String(" is not a regular file")),
                 qPrintable(error.description()));
    }
    // A link to a regular file is fine.
    const QString target = writeFile("[Buttons]\nStart=F6\n");
    const QString link = folder.filePath(QStringLiteral("link.conf"));
    // QFile::link() makes a symbolic link on Unix. The check has to follow it, or settings kept
    // elsewhere and linked into place would be refused.
    QVERIFY(QFile::link(target, link));
    QCOMPARE(buttonActionText(readButtonActions(link)[buttonRow("Start").value()]), QStringLiteral("F6"));
#else
    QSKIP("FIFOs are made on Unix");
#endif
    // The temporary folder itself serves as the directory: it exists, but it is no file to read
    // either.
    QVERIFY_THROWS_EXCEPTION(TolvaneError, readButtonActions(folder.path()));
}

// Values that would harm a terminal or a log if a message repeated them raw, each with a piece of
// the form in which they must appear.
void tst_receiverSettings::messagesQuoteAShortEscapedFormOfTheText_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("shown");

    QTest::newRow("an escape sequence") << QByteArray("\x1b]0;owned\x07\x1b[2J") << "\\u001b]0;owned\\u0007";
    // The length is given because a C string would end at the NUL and the value would be just "A".
    QTest::newRow("a NUL") << QByteArray("A\0B", 3) << "A\\u0000B";
    // The message must shorten this one, and it then tells how long the value was.
    QTest::newRow("a long value") << QByteArray(500000, 'x') << "characters in all";
    // Both get a backslash, so that a quote inside the value cannot be taken for the end of the
    // quotation.
    QTest::newRow("a quote and a backslash") << QByteArray("\"\\") << "\\\"\\\\";
    // U+202E, the right-to-left override, in UTF-8. The literal is split because a hex escape
    // takes all the hex digits that follow, and the F and the 5 would join \xae.
    QTest::newRow("text turned round") << QByteArray("\xe2\x80\xae"
                                                     "F5")
                                       << "\\u202eF5";
}

void tst_receiverSettings::messagesQuoteAShortEscapedFormOfTheText()
{
    QFETCH(QByteArray, value);
    QFETCH(QString, shown);

    const QString path = writeFile("[Buttons]\nStart=" + value + "\n");
    try {
        readButtonActions(path);
        QFAIL("read without complaint");
    } catch (const TolvaneError &error) {
        const QString message = error.description();
        QVERIFY2(message.contains(shown), qPrintable(message));
        // What follows the value is still there, and nothing raw reached it.
        QVERIFY2(message.endsWith(
                     QLatin1String("is neither a key nor a window action (see tolvane-receiver --help)")),
                 qPrintable(message));
        // The path may be of any length, so it is left out of the limit: everything else has to
        // fit in 250 characters, even for the value of 500000.
        QVERIFY2(message.size() < path.size() + 250, qPrintable(message));
        // A newline is below 0x20 too, so this also proves that the message stays on one line.
        for (const QChar c : message)
            QVERIFY2(c.unicode() >= 0x20 && c.unicode() != 0x7f && c.unicode() != 0x202e,
                     qPrintable(message));
    }
}

void tst_receiverSettings::eachProgramStartsAndStopsItsShow_data()
{
    // A window can offer several names, as with its X11 class and instance; on Windows it is the
    // name of the executable. One known name among them is enough to find the program.
    QTest::addColumn<QStringList>("names"); // as the key maker finds them
    QTest::addColumn<QString>("program");   // empty: none of its own
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("stop");

    QTest::newRow("LibreOffice Impress on X11")
        << QStringList{"libreoffice-impress", "libreoffice"} << "LibreOffice Impress"
        << "F5"
        << "Esc";
    QTest::newRow("LibreOffice on Windows") << QStringList{"soffice.bin"} << "LibreOffice Impress"
                                            << "F5"
                                            << "Esc";
    QTest::newRow("evince") << QStringList{"Evince", "evince"} << "evince"
                            << "F5"
                            << "Esc";
    QTest::newRow("qpdfview") << QStringList{"qpdfview", "qpdfview"} << "qpdfview"
                              << "F12"
                              << "Esc";
    // One key both starts and ends the show here, so Stop has to send F5 again. The general Esc
    // would not end it.
    QTest::newRow("zathura toggles its show with F5")
        << QStringList{"Zathura", "org.pwmt.zathura"} << "zathura"
        << "F5"
        << "F5";
    QTest::newRow("mupdf toggles full screen with F") << QStringList{"MuPDF", "mupdf"} << "mupdf"
                                                      << "F"
                                                      << "F";
    QTest::newRow("okular") << QStringList{"okular", "okular"} << "okular"
                            << "Ctrl+Shift+P"
                            << "Esc";
    QTest::newRow("PowerPoint") << QStringList{"POWERPNT.EXE"} << "PowerPoint"
                                << "F5"
                                << "Esc";
    QTest::newRow("Acrobat Reader") << QStringList{"AcroRd32.exe"} << "Adobe Acrobat"
                                    << "Ctrl+L"
                                    << "Esc";
    QTest::newRow("SumatraPDF") << QStringList{"SumatraPDF.exe"} << "SumatraPDF"
                                << "F5"
                                << "Esc";
    QTest::newRow("Foxit") << QStringList{"FoxitPDFReader.exe"} << "Foxit PDF Reader"
                           << "F11"
                           << "Esc";
    // Neither name has a binding, so no program is found and the general actions apply, as they do
    // for the empty list in the next row.
    QTest::newRow("any other program") << QStringList{"Firefox", "Navigator"} << ""
                                       << "F5"
                                       << "Esc";
    QTest::newRow("no program known") << QStringList{} << ""
                                      << "F5"
                                      << "Esc";
}

void tst_receiverSettings::eachProgramStartsAndStopsItsShow()
{
    QFETCH(QStringList, names);
    QFETCH(QString, program);
    QFETCH(QString, start);
    QFETCH(QString, stop);

    // Built without a file, so it holds the built-in programs and the default buttons only.
    const ProgramBindings bindings;
    std::vector<std::string> found;
    for (const QString &name : names)
        found.push_back(name.toStdString());
    // Null when no name is known. action() accepts null and then answers with the general actions,
    // which is why the binding goes on unchecked below.
    const ProgramBinding *binding = bindings.programFor(found);
    QCOMPARE(binding ? binding->name : QString(), program);
    QCOMPARE(buttonActionText(bindings.action(binding, buttonRow("Start").value())), start);
    QCOMPARE(buttonActionText(bindings.action(binding, buttonRow("Stop").value())), stop);
    // Forward and Back work everywhere as they are.
    QCOMPARE(buttonActionText(bindings.action(binding, buttonRow("Forward").value())),
             QStringLiteral("PgDown"));
    QCOMPARE(buttonActionText(bindings.action(binding, buttonRow("Back").value())), QStringLiteral("PgUp"));
}

// Settles which source wins for a button: the user's section for the program, then the built-in
// entry for that program, then the user's [Buttons], and last the defaults.
void tst_receiverSettings::theUsersFileAddsAProgramAndChangesOneButtonOfAnother()
{
    const QString path = writeFile("[Buttons]\nForward=Right\nStart=F6\n"
                                   "[Program zathura]\nStop=Esc\n"
                                   "[Program Impressive]\nStart=P\n");
    const ProgramBindings bindings = ProgramBindings::read(path);
    auto text = [&](const char *name, const char *button) {
        return buttonActionText(bindings.action(bindings.programFor({name}), buttonRow(button).value()));
    };
    // The user's Stop replaces the built-in F5 of this program, found here by a name the section
    // header does not mention.
    QCOMPARE(text("org.pwmt.zathura", "Stop"), QStringLiteral("Esc"));
    // Still the built-in key: a program's own entry outranks the F6 that [Buttons] gives to Start.
    QCOMPARE(text("org.pwmt.zathura", "Start"), QStringLiteral("F5"));
    // Neither the user's section nor the built-in entry says anything about Forward, so [Buttons]
    // decides.
    QCOMPARE(text("org.pwmt.zathura", "Forward"), QStringLiteral("Right"));
    QCOMPARE(text("impressive", "Start"), QStringLiteral("P"));
    // This program exists only in the user's file, which gives it no Stop; [Buttons] gives none
    // either, so the default Esc is left.
    QCOMPARE(text("impressive", "Stop"), QStringLiteral("Esc"));
    // Adding sections for other programs leaves the built-in ones in force.
    QCOMPARE(text("qpdfview", "Start"), QStringLiteral("F12"));
    QCOMPARE(text("firefox", "Start"), QStringLiteral("F6"));
    // Found by a name in lower case, yet called as the user's header spells it.
    QCOMPARE(bindings.programFor({"impressive"})->name, QStringLiteral("Impressive"));
}

void tst_receiverSettings::theProgramsTableReadsBackTheSame()
{
    // The added program's name holds a blank and a dot, which must survive in a section header.
    // Its empty Minimize must stay "does nothing" and not fall back to the default when read
    // again.
    const QString path = writeFile("[Buttons]\nForward=Right\n[Program zathura]\nStop=Esc\n"
                                   "[Program My Slides.exe]\nStart=Ctrl+F5\nMinimize=\n");
    const ProgramBindings bindings = ProgramBindings::read(path);
    const QString text = bindings.text(path, true);
    QVERIFY2(
        text.contains(QLatin1String("[Program qpdfview]\n; built in, for: qpdfview\nStart=F12\nStop=Esc\n")),
        qPrintable(text));
    // The built-in entry and the user's change are printed as one section: F5 comes from the
    // built-in one, Esc from the user's file.
    QVERIFY2(text.contains(QLatin1String("[Program zathura]\n; built in, for: zathura, org.pwmt.zathura\n"
                                         "Start=F5\nStop=Esc\n")),
             qPrintable(text));
    const ProgramBindings back = ProgramBindings::read(writeFile(text.toUtf8()));
    // The printed text names the built-in programs too. Reading it must merge these sections with
    // the built-in entries; a second entry for each would show in the count.
    QCOMPARE(back.programs().size(), bindings.programs().size());
    for (const ProgramBinding &program : bindings.programs()) {
        const ProgramBinding *again = back.programFor({program.name.toStdString()});
        // Checked before the loop because action() takes null without complaint, and a program
        // that got lost would be compared by its general actions.
        QVERIFY2(again && again->name == program.name, qPrintable(program.name));
        for (std::size_t row = 0; row < commandTable.size(); ++row)
            QVERIFY2(back.action(again, row) == bindings.action(&program, row), qPrintable(program.name));
    }
    // Printing what was read gives the same text again. The path passed is the same, so only the
    // bindings could make the two differ.
    QCOMPARE(back.text(path, true), text);
}

void tst_receiverSettings::peersAreWrittenWithTheirScope_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("written");

    QTest::newRow("IPv4") << "192.0.2.20"
                          << "192.0.2.20:50432";
    // A peer that comes in through a dual-stack socket is shown as the IPv4 address people know.
    QTest::newRow("mapped IPv4") << "::ffff:192.0.2.20"
                                 << "192.0.2.20:50432";
    // The brackets keep the colon before the port apart from those inside the address.
    QTest::newRow("IPv6") << "2001:db8::5"
                          << "[2001:db8::5]:50432";
    // The same link-local address can exist on more than one interface, so the text would not
    // identify the peer without its scope.
    QTest::newRow("link-local, with its interface") << "fe80::1%eth0"
                                                    << "[fe80::1%eth0]:50432";
}

void tst_receiverSettings::peersAreWrittenWithTheirScope()
{
    QFETCH(QString, address);
    QFETCH(QString, written);
    QCOMPARE(peerText(QHostAddress(address), 50432), written);
}

// Which of the computer's addresses to show a user, who has to type one of them on another
// machine.
void tst_receiverSettings::offersOnlyAddressesAnotherComputerCanType_data()
{
    QTest::addColumn<QString>("bound");
    QTest::addColumn<QStringList>("own");
    QTest::addColumn<QString>("offered");

    // One of each kind: loopback twice, an ordinary IPv4 and IPv6 address, a link-local IPv6 one
    // with a scope, and a link-local IPv4 one.
    const QStringList usual{"127.0.0.1", "::1", "192.0.2.7", "fe80::1%eth0", "169.254.9.9", "2001:db8::7"};
    QTest::newRow("every address") << "::any" << usual << "192.0.2.7, 169.254.9.9, 2001:db8::7";
    QTest::newRow("every IPv4 address") << "0.0.0.0" << usual << "192.0.2.7, 169.254.9.9";
    QTest::newRow("every IPv6 address") << "::" << usual << "2001:db8::7";
    // With nothing better, the loopback addresses are offered, which still serve a remote on the
    // same computer. The scoped link-local address is left out even now.
    QTest::newRow("loopback when there is nothing else")
        << "::any" << QStringList{"127.0.0.1", "::1", "fe80::1%lo"} << "127.0.0.1, ::1";
    QTest::newRow("loopback, IPv4 first as on Linux, though Windows lists ::1 first")
        << "::any" << QStringList{"::1", "127.0.0.1"} << "127.0.0.1, ::1";
    // Bound to one address, the receiver is not reachable at the others, so they are not offered.
    QTest::newRow("one address") << "192.0.2.7" << usual << "192.0.2.7";
}

void tst_receiverSettings::offersOnlyAddressesAnotherComputerCanType()
{
    QFETCH(QString, bound);
    QFETCH(QStringList, own);
    QFETCH(QString, offered);

    QList<QHostAddress> addresses;
    for (const QString &text : own)
        addresses << QHostAddress(text);
    // QHostAddress::Any listens on both families, and no address text gives it: "::" yields the
    // IPv6 one. The table therefore uses a mark of its own.
    const QHostAddress address =
        bound == QLatin1String("::any") ? QHostAddress(QHostAddress::Any) : QHostAddress(bound);
    QCOMPARE(addressesToType(address, addresses), offered);
}

// Runs with a QCoreApplication, so these tests need no display.
QTEST_GUILESS_MAIN(tst_receiverSettings)
#include "tst_receiverSettings.moc"
