// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/TolvaneError.h"
#include "receiver/allowList.h"
#include "receiver/buttonActions.h"
#include "receiver/keyNames.h"
#include "words/commandTable.h"

#include <QTemporaryDir>
#include <QtTest>

// What a user writes in the settings file and on the command line, and what
// the receiver makes of it.
class tst_receiverSettings : public QObject
{
    Q_OBJECT

  private slots:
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
    void theDefaultAllowListKeepsToTheLocalNetwork_data();
    void theDefaultAllowListKeepsToTheLocalNetwork();

  private:
    QString writeFile(const QByteArray &text);
    QTemporaryDir folder;
    int files = 0;
};

QString tst_receiverSettings::writeFile(const QByteArray &text)
{
    // A new name each time: QSettings keeps what it read of a path.
    const QString path = folder.filePath(QStringLiteral("receiver%1.conf").arg(++files));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

void tst_receiverSettings::readsActions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("written");

    QTest::newRow("a plain key") << QStringLiteral("PgDown") << QStringLiteral("PgDown");
    QTest::newRow("another spelling") << QStringLiteral("page down") << QStringLiteral("PgDown");
    QTest::newRow("a letter in lower case") << QStringLiteral("b") << QStringLiteral("B");
    QTest::newRow("a digit") << QStringLiteral("7") << QStringLiteral("7");
    QTest::newRow("F24") << QStringLiteral("f24") << QStringLiteral("F24");
    QTest::newRow("modifiers in any order, written in one")
        << QStringLiteral("Shift+ctrl+F5") << QStringLiteral("Ctrl+Shift+F5");
    QTest::newRow("blanks around the parts") << QStringLiteral(" Alt + Tab ") << QStringLiteral("Alt+Tab");
    QTest::newRow("Super is Meta") << QStringLiteral("Super+D") << QStringLiteral("Meta+D");
    QTest::newRow("a media key") << QStringLiteral("media play/pause") << QStringLiteral("Media Play/Pause");
    QTest::newRow("a window action") << QStringLiteral("minimize WINDOW")
                                     << QStringLiteral("Minimize window");
    QTest::newRow("nothing") << QString() << QString();
    QTest::newRow("None") << QStringLiteral("none") << QString();
}

void tst_receiverSettings::readsActions()
{
    QFETCH(QString, text);
    QFETCH(QString, written);

    const std::optional<ButtonAction> action = parseButtonAction(text);
    QVERIFY(action);
    QCOMPARE(buttonActionText(*action), written);
    QCOMPARE(parseButtonAction(written), action);
}

void tst_receiverSettings::refusesWhatIsNoAction_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("an unknown key") << QStringLiteral("PageDn");
    QTest::newRow("F0") << QStringLiteral("F0");
    QTest::newRow("F25") << QStringLiteral("F25");
    QTest::newRow("F05") << QStringLiteral("F05");
    QTest::newRow("a modifier alone") << QStringLiteral("Ctrl");
    QTest::newRow("a modifier twice") << QStringLiteral("Ctrl+Control+A");
    QTest::newRow("two keys") << QStringLiteral("A+B");
    QTest::newRow("an empty key") << QStringLiteral("Ctrl+");
    QTest::newRow("text to type") << QStringLiteral("hello");
    QTest::newRow("a sign that needs a name") << QStringLiteral("+");
}

void tst_receiverSettings::refusesWhatIsNoAction()
{
    QFETCH(QString, text);
    QVERIFY(!parseButtonAction(text));
}

void tst_receiverSettings::defaultsFollowTheButtonNamesNotTheWords()
{
    const ButtonActions actions = defaultButtonActions();
    // Music On sends command8: the play key belongs to that word.
    QCOMPARE(QLatin1String(commandTable[buttonRow("Music On").value()].word), QLatin1String("command8"));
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
    for (const auto &[button, text] : expected)
        QCOMPARE(buttonActionText(actions[buttonRow(button).value()]), text);
}

void tst_receiverSettings::theFileOverridesOnlyWhatItNames()
{
    const QString path = writeFile("; mine\n[Buttons]\nSlower=Ctrl+Shift+Left\nForward=Right\n"
                                   "Music On=\nquit slideshow = Alt+F4\n");
    const ButtonActions actions = readButtonActions(path);
    ButtonActions expected = defaultButtonActions();
    expected[buttonRow("Slower").value()] = *parseButtonAction(QStringLiteral("Ctrl+Shift+Left"));
    expected[buttonRow("Forward").value()] = *parseButtonAction(QStringLiteral("Right"));
    expected[buttonRow("Music On").value()] = ButtonAction();
    expected[buttonRow("Quit Slideshow").value()] = *parseButtonAction(QStringLiteral("Alt+F4"));
    for (std::size_t row = 0; row < actions.size(); ++row)
        QVERIFY2(actions[row] == expected[row], commandTable[row].buttonName);

    QVERIFY(readButtonActions(folder.filePath(QStringLiteral("absent.conf"))) == defaultButtonActions());
}

void tst_receiverSettings::refusesAWrongFileNamingWhatIsWrong_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("message");

    QTest::newRow("an unknown button")
        << QByteArray("[Buttons]\nForwards=PgDown\n") << QStringLiteral("there is no button \"Forwards\"");
    QTest::newRow("a word, not a button")
        << QByteArray("[Buttons]\ncommand1=PgDown\n") << QStringLiteral("there is no button \"command1\"");
    QTest::newRow("an unknown key") << QByteArray("[Buttons]\nBack=PageUpp\n")
                                    << QStringLiteral("Back=PageUpp is neither a key nor a window action");
    QTest::newRow("a list") << QByteArray("[Buttons]\nBack=A, B\n")
                            << QStringLiteral("Back=A, B is neither a key nor a window action");
    QTest::newRow("outside the section")
        << QByteArray("Back=PgUp\n") << QStringLiteral("\"Back\" is not in the [Buttons] section");
    QTest::newRow("another section") << QByteArray("[Keys]\nBack=PgUp\n") << QStringLiteral("\"Keys/Back\"");
}

void tst_receiverSettings::refusesAWrongFileNamingWhatIsWrong()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, message);

    const QString path = writeFile(text);
    try {
        readButtonActions(path);
        QFAIL("read without complaint");
    } catch (const TolvaneError &error) {
        QVERIFY2(error.description().startsWith(path) && error.description().contains(message),
                 qPrintable(error.description()));
    }
}

void tst_receiverSettings::thePrintedTableReadsBackTheSame()
{
    ButtonActions actions = defaultButtonActions();
    actions[buttonRow("Faster").value()] = *parseButtonAction(QStringLiteral("Meta+Alt+Period"));
    actions[buttonRow("Stop").value()] = ButtonAction();
    const QString text = buttonSettingsText(actions, QStringLiteral("/nowhere"), false);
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

    QTest::newRow("an IPv4 range") << QStringLiteral("192.168.1.0/24") << QStringLiteral("192.168.1.0/24");
    QTest::newRow("host bits dropped")
        << QStringLiteral("192.168.1.77/24") << QStringLiteral("192.168.1.0/24");
    QTest::newRow("one IPv4 address") << QStringLiteral("10.1.2.3") << QStringLiteral("10.1.2.3/32");
    QTest::newRow("an IPv6 range") << QStringLiteral("fe80::/10") << QStringLiteral("fe80::/10");
    QTest::newRow("one IPv6 address") << QStringLiteral("::1") << QStringLiteral("::1/128");
    QTest::newRow("everything") << QStringLiteral("0.0.0.0/0") << QStringLiteral("0.0.0.0/0");
    QTest::newRow("too long a prefix") << QStringLiteral("10.0.0.0/33") << QString();
    QTest::newRow("a sign in the prefix") << QStringLiteral("10.0.0.0/+8") << QString();
    QTest::newRow("no prefix after the slash") << QStringLiteral("10.0.0.0/") << QString();
    QTest::newRow("a short IPv4 form") << QStringLiteral("10.1") << QString();
    QTest::newRow("a host name") << QStringLiteral("localhost") << QString();
    QTest::newRow("a scope id") << QStringLiteral("fe80::1%eth0") << QString();
}

void tst_receiverSettings::readsAddressRanges()
{
    QFETCH(QString, text);
    QFETCH(QString, range);

    const std::optional<AllowList::Range> parsed = AllowList::parseRange(text);
    if (range.isEmpty()) {
        QVERIFY(!parsed);
        return;
    }
    QVERIFY(parsed);
    AllowList list;
    list.add(*parsed);
    QCOMPARE(list.text(), range);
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

QTEST_GUILESS_MAIN(tst_receiverSettings)
#include "tst_receiverSettings.moc"
