// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "about/frmAbout.h"
#include "platform/TolvaneError.h"
#include "platform/qt/NoRegistry.h"
#include "support/core/FakeSysInfo.h"
#include "support/core/Fakes.h"
#include "support/widgets/testMain.h"

// Finding and starting the system-information tool, over a registry, files
// and programs that behave as Windows' do.
class tst_frmAboutSysInfo : public QObject
{
    Q_OBJECT

  private slots:
    void init();
    void cleanup();
    void startSysInfo_data();
    void startSysInfo();
    void withoutARegistryTheMessageShowsAtOnce();
    void getKeyValue_data();
    void getKeyValue();
    void aValueWithoutDataRaisesAndClosesTheKey();
    void pressingAgainStartsAgain();

  private:
    // Members are built in declaration order, so the log must stand before the settings store
    // whose constructor takes it.
    QStringList settingsLog;
    LoggingSettingsStore settings{settingsLog};
    RecordingMessages messages;
    // The three fakes are built afresh for each test, so entries logged by one row cannot reach
    // the next. The window stands after them because it works on these same objects.
    std::unique_ptr<FakeRegistry> registry;
    std::unique_ptr<FakeFiles> files;
    std::unique_ptr<FakePrograms> programs;
    std::unique_ptr<frmAbout> about;
};

namespace {
const std::string msinfo = "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";
const std::string location = "SOFTWARE\\Microsoft\\Shared Tools Location";
// One text serves every failure: nothing found, no file in the folder, a start that fails, or no
// registry at all.
const QString unavailable = QStringLiteral("System Information Is Unavailable At This Time");
// A lookup that finds its key leaves three entries, and the close is logged even when the value
// cannot be used. The Missing lists below hold the open alone, since a key that did not open is
// neither queried nor closed.
const QStringList lookup1{"open SOFTWARE\\Microsoft\\Shared Tools\\MSINFO", "query PATH", "close"};
const QStringList lookup2{"open SOFTWARE\\Microsoft\\Shared Tools Location", "query MSINFO", "close"};
const QStringList lookup1Missing{"open SOFTWARE\\Microsoft\\Shared Tools\\MSINFO"};
const QStringList lookup2Missing{"open SOFTWARE\\Microsoft\\Shared Tools Location"};
} // namespace

// QTest runs this before each test function and again before each data row. The message recorder
// lives as long as the test object, so its list is cleared instead of the object being replaced.
void tst_frmAboutSysInfo::init()
{
    messages.shown.clear();
    registry = std::make_unique<FakeRegistry>();
    files = std::make_unique<FakeFiles>();
    programs = std::make_unique<FakePrograms>();
    about = std::make_unique<frmAbout>(Platform{settings, messages, *registry, *files, *programs});
}

// The window goes first, while the fakes it was given still exist; the next init() then replaces
// those.
void tst_frmAboutSysInfo::cleanup()
{
    about.reset();
}

// Each row: what the registry holds (empty: nothing), which files and
// programs exist, and what must come of it.
void tst_frmAboutSysInfo::startSysInfo_data()
{
    QTest::addColumn<QByteArray>("path"); // lookup 1's PATH, type 1
    QTest::addColumn<quint32>("pathType");
    QTest::addColumn<QByteArray>("folder"); // lookup 2's MSINFO, type 1
    // This is what a test for a file finds, while the installed column is what a start succeeds
    // with. Keeping them apart lets a row pass one check and fail the other.
    QTest::addColumn<QString>("existingFile");
    QTest::addColumn<QString>("installed");
    QTest::addColumn<QStringList>("registryCalls");
    QTest::addColumn<QStringList>("testedFiles");
    QTest::addColumn<QString>("started"); // empty: the message instead

    const QByteArray tool("C:\\Program Files\\Common Files\\Microsoft Shared\\MSInfo\\msinfo32.exe");
    // The stored bytes end in a zero, yet the started path must come without it. The path from
    // lookup 1 is started as it stands: neither lookup 2 nor a test for the file takes place.
    QTest::newRow("lookup 1 gives the full path")
        << tool + '\0' << 1u << QByteArray() << QString() << QString(tool) << lookup1 << QStringList()
        << QString(tool) + " (mode 1)";
    // Lookup 2 would succeed here, with its file present and installed, but a PATH that was read
    // settles the matter. The failed start leads to the message and not to a second try.
    QTest::newRow("lookup 1 names a missing program")
        << QByteArray("C:\\gone\\msinfo32.exe") << 1u << QByteArray("C:\\Shared")
        << "C:\\Shared\\MSINFO32.EXE"
        << "C:\\Shared\\MSINFO32.EXE" << lookup1 << QStringList() << QString();
    // The length is given because a QByteArray made from a plain literal stops at the first zero:
    // nine characters of path and the terminator make 10. The zero must be gone before the
    // backslash and the program name are appended.
    QTest::newRow("lookup 2 gives a folder with the tool")
        << QByteArray() << 1u << QByteArray("C:\\Shared\0", 10) << "C:\\Shared\\MSINFO32.EXE"
        << "C:\\Shared\\MSINFO32.EXE" << lookup1Missing + lookup2 << QStringList{"C:\\Shared\\MSINFO32.EXE"}
        << "C:\\Shared\\MSINFO32.EXE (mode 1)";
    // The program is installed but its file is not there, so the message can only come from the
    // file test, before a start is tried.
    QTest::newRow("lookup 2 gives a folder without the tool")
        << QByteArray() << 1u << QByteArray("C:\\Empty") << QString() << "C:\\Empty\\MSINFO32.EXE"
        << lookup1Missing + lookup2 << QStringList{"C:\\Empty\\MSINFO32.EXE"} << QString();
    // The folder already ends in a backslash and gets another one, so the file tested and the
    // program started both carry two.
    QTest::newRow("a backslash is appended even after one")
        << QByteArray() << 1u << QByteArray("C:\\Shared\\") << "C:\\Shared\\\\MSINFO32.EXE"
        << "C:\\Shared\\\\MSINFO32.EXE" << lookup1Missing + lookup2
        << QStringList{"C:\\Shared\\\\MSINFO32.EXE"} << "C:\\Shared\\\\MSINFO32.EXE (mode 1)";
    QTest::newRow("both values missing") << QByteArray() << 1u << QByteArray() << QString() << QString()
                                         << lookup1Missing + lookup2Missing << QStringList() << QString();
    // A value of type 2 counts as read but is not converted, so the path stays empty. Lookup 2 is
    // skipped all the same, and starting the empty path ends in the message.
    QTest::newRow("lookup 1 of another type leaves an empty path to start")
        << tool << 2u << QByteArray("C:\\Shared") << "C:\\Shared\\MSINFO32.EXE"
        << "C:\\Shared\\MSINFO32.EXE" << lookup1 << QStringList() << QString();
    // The limit is 1024 bytes. With 1025 the key is opened, queried and closed, the value counts
    // as not read, and lookup 2 takes over.
    QTest::newRow("lookup 1 too long for the buffer is as good as missing")
        << QByteArray(1025, 'x') << 1u << QByteArray("C:\\Shared") << "C:\\Shared\\MSINFO32.EXE"
        << "C:\\Shared\\MSINFO32.EXE" << lookup1 + lookup2 << QStringList{"C:\\Shared\\MSINFO32.EXE"}
        << "C:\\Shared\\MSINFO32.EXE (mode 1)";
}

void tst_frmAboutSysInfo::startSysInfo()
{
    QFETCH(QByteArray, path);
    QFETCH(quint32, pathType);
    QFETCH(QByteArray, folder);
    QFETCH(QString, existingFile);
    QFETCH(QString, installed);
    QFETCH(QStringList, registryCalls);
    QFETCH(QStringList, testedFiles);
    QFETCH(QString, started);
    // An empty column sets nothing, so the key itself is absent and its open fails. A value that
    // exists without data therefore cannot be written as a row;
    // aValueWithoutDataRaisesAndClosesTheKey covers it.
    if (!path.isEmpty())
        registry->set(msinfo, "PATH", pathType, path.toStdString());
    if (!folder.isEmpty())
        registry->set(location, "MSINFO", 1, folder.toStdString());
    if (!existingFile.isEmpty())
        files->normalFiles.insert(existingFile.toStdWString());
    if (!installed.isEmpty())
        programs->installed.insert(installed.toStdWString());

    about->StartSysInfo();

    QCOMPARE(registry->log, registryCalls);
    // Whatever way a lookup ended, no key may be left open.
    QVERIFY(registry->open.empty());
    // Every row opens at least one key, and the access asked for at the last open is the same
    // whichever lookups ran.
    QCOMPARE(registry->lastAccess, 0x20019u);
    QCOMPARE(files->tested, testedFiles);
    // Comparing the whole list also rules out a second start, or a start in the rows that expect
    // the message.
    QCOMPARE(programs->started, started.isEmpty() ? QStringList() : QStringList{started});
    if (started.isEmpty()) {
        QCOMPARE(messages.shown.size(), 1);
        QCOMPARE(messages.shown.at(0).prompt, unavailable);
        QCOMPARE(messages.shown.at(0).icon, MessageIcon::None);
        QCOMPARE(messages.shown.at(0).title, QString());
    } else {
        QVERIFY(messages.shown.isEmpty());
    }
}

void tst_frmAboutSysInfo::withoutARegistryTheMessageShowsAtOnce()
{
    // This window is built beside the one from init() and shares its message recorder and files.
    // No tested file means that lookup 2 gave no folder either.
    NoRegistry none;
    frmAbout linuxAbout(Platform{settings, messages, none, *files, *programs});
    linuxAbout.StartSysInfo();
    QCOMPARE(messages.shown.size(), 1);
    QCOMPARE(messages.shown.at(0).prompt, unavailable);
    QVERIFY(files->tested.isEmpty());
}

void tst_frmAboutSysInfo::getKeyValue_data()
{
    QTest::addColumn<bool>("present");
    QTest::addColumn<quint32>("type");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("before");
    QTest::addColumn<bool>("read");
    QTest::addColumn<QString>("after");

    // Eight characters and the zero that ends the literal make 9 bytes; the next row stores the 8
    // without it and must give the same text.
    QTest::newRow("text with its terminator")
        << true << 1u << QByteArray("C:\\Tools", 9) << "" << true << "C:\\Tools";
    QTest::newRow("the same text without")
        << true << 1u << QByteArray("C:\\Tools") << "" << true << "C:\\Tools";
    QTest::newRow("a text replaces what was there")
        << true << 1u << QByteArray("new") << "old" << true << "new";
    // Four bytes go in and three characters come out: one zero is cut and the other stays as part
    // of the text. Both literals need their length, or they would end at the first zero.
    QTest::newRow("only the last zero is cut")
        << true << 1u << QByteArray("ab\0\0", 4) << "" << true << QString::fromLatin1("ab\0", 3);
    // One zero byte is still data, so this reads as an empty text and replaces the old one. A
    // value of no bytes at all raises instead.
    QTest::newRow("a lone terminator is the empty text")
        << true << 1u << QByteArray("\0", 1) << "x" << true << "";
    QTest::newRow("exactly 1024 bytes are read")
        << true << 1u << QByteArray(1024, 'p') << "" << true << QString(1024, u'p');
    // One byte over the limit is not read in part: the result is false and the old text is
    // emptied.
    QTest::newRow("1025 bytes are as good as missing")
        << true << 1u << QByteArray(1025, 'p') << "old" << false << "";
    // The bytes are in the system's local encoding, where the umlaut may take more than one byte,
    // so converting byte by byte would break it.
    QTest::newRow("a multi-byte code page stays whole")
        << true << 1u << QStringLiteral("C:\\Übersicht\\Werkzeug").toLocal8Bit() << "" << true
        << QStringLiteral("C:\\Übersicht\\Werkzeug");
    // The lowest byte comes first: 2 + 1 * 256 gives 258, written out in decimal.
    QTest::newRow("number 258") << true << 4u << QByteArray("\x02\x01\x00\x00", 4) << "" << true << "258";
    QTest::newRow("number 1") << true << 4u << QByteArray("\x01\x00\x00\x00", 4) << "" << true << "1";
    QTest::newRow("number 0") << true << 4u << QByteArray(4, '\0') << "" << true << "0";
    // The number is taken as unsigned; read as signed, the same four bytes would give -1.
    QTest::newRow("largest number") << true << 4u << QByteArray(4, '\xff') << "" << true << "4294967295";
    // Read is true although nothing was converted, and the caller's text is left as it was. The
    // row of lookup 1 with another type in startSysInfo_data() rests on this.
    QTest::newRow("an expandable text is not converted")
        << true << 2u << QByteArray("%SystemRoot%") << "kept" << true << "kept";
    QTest::newRow("a list of texts is not converted")
        << true << 7u << QByteArray("a\0b\0\0", 5) << "" << true << "";
    QTest::newRow("a missing value empties the text") << false << 1u << QByteArray() << "old" << false << "";
}

void tst_frmAboutSysInfo::getKeyValue()
{
    QFETCH(bool, present);
    QFETCH(quint32, type);
    QFETCH(QByteArray, data);
    QFETCH(QString, before);
    QFETCH(bool, read);
    QFETCH(QString, after);
    // This value makes the key exist in every row, so the row with the missing value fails at the
    // query and not at the open. The missing key is tried at the end.
    registry->set("Key", "Other", 1, "unrelated");
    if (present)
        registry->set("Key", "Value", type, data.toStdString());
    QString keyVal = before;
    // Starting from the opposite of the expected result, the comparison cannot pass by the initial
    // value alone.
    bool wasRead = !read;
    QVERIFY_THROWS_NO_EXCEPTION(wasRead =
                                    about->GetKeyValue(Registry::HKeyLocalMachine, QStringLiteral("Key"),
                                                       QStringLiteral("Value"), keyVal));
    QCOMPARE(wasRead, read);
    QCOMPARE(keyVal, after);
    QVERIFY(registry->open.empty());

    // A text is put back first, so that the check shows the failed open empties it too.
    keyVal = QStringLiteral("old");
    QVERIFY(!about->GetKeyValue(Registry::HKeyLocalMachine, QStringLiteral("No such key"),
                                QStringLiteral("Value"), keyVal));
    QCOMPARE(keyVal, QString());
}

void tst_frmAboutSysInfo::aValueWithoutDataRaisesAndClosesTheKey()
{
    // The value exists with no bytes. Lookup 2 is set up to succeed in full, so any fall through
    // to it would show as a started program.
    registry->set(msinfo, "PATH", 1, "");
    registry->set(location, "MSINFO", 1, "C:\\Shared");
    files->normalFiles.insert(L"C:\\Shared\\MSINFO32.EXE");
    programs->installed.insert(L"C:\\Shared\\MSINFO32.EXE");

    QString keyVal = QStringLiteral("unchanged");
    QVERIFY_THROWS_EXCEPTION(TolvaneError,
                             about->GetKeyValue(Registry::HKeyLocalMachine, QString::fromStdString(msinfo),
                                                QStringLiteral("PATH"), keyVal));
    // A missing value empties the text, but here the exception comes before the text is touched.
    QCOMPARE(keyVal, QStringLiteral("unchanged"));
    QVERIFY(registry->open.empty());

    // Through StartSysInfo it is the message, without lookup 2.
    registry->log.clear();
    about->StartSysInfo();
    QCOMPARE(registry->log, lookup1);
    QVERIFY(programs->started.isEmpty());
    QCOMPARE(messages.shown.size(), 1);
}

void tst_frmAboutSysInfo::pressingAgainStartsAgain()
{
    registry->set(msinfo, "PATH", 1, "C:\\msinfo32.exe");
    programs->installed.insert(L"C:\\msinfo32.exe");
    about->StartSysInfo();
    about->StartSysInfo();
    // Two equal entries show that the first start leaves nothing behind in the window that would
    // hold back the second.
    QCOMPARE(programs->started, QStringList({"C:\\msinfo32.exe (mode 1)", "C:\\msinfo32.exe (mode 1)"}));
}

TOLVANE_TEST_MAIN(tst_frmAboutSysInfo)
#include "tst_frmAboutSysInfo.moc"
