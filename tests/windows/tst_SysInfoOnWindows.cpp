// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "about/frmAbout.h"
#include "platform/make/makePlatform.h"
#include "support/core/Fakes.h"
#include "support/core/markerLine.h"
#include "support/widgets/testMain.h"

#include <QDir>
#include <QFile>
#include <QPushButton>

#include <windows.h>

// The System Info button on Windows' own registry, files and programs. It
// sets the very values that the lookup reads under HKEY_LOCAL_MACHINE, so it
// runs only in a throwaway Wine prefix, never on a real machine.
class tst_SysInfoOnWindows : public QObject
{
    Q_OBJECT

  private slots:
    void initTestCase();
    void init();
    void cleanup();
    void theFirstLookupStartsThePathItGives();
    void theSecondLookupFindsTheToolInItsFolder();
    void aFolderWithoutTheToolSaysUnavailable();
    void withNeitherValueItSaysUnavailable();

  private:
    void pressSystemInfo();
    QString installTool(const QString &relativePath);
    QString releaseTool(const QString &path);

    QStringList settingsLog;
    std::unique_ptr<LoggingSettingsStore> settings;
    RecordingMessages messages;
    PlatformBindings bindings;
    std::unique_ptr<QTemporaryDir> folder;
    // Declared last and so destroyed first, before the settings and messages it was made with.
    std::unique_ptr<frmAbout> about;
};

namespace {

const char *const msinfoKey = "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";
const char *const locationKey = "SOFTWARE\\Microsoft\\Shared Tools Location";
const QString unavailable = QStringLiteral("System Information Is Unavailable At This Time");

// A failed QCOMPARE in this helper marks the test as failed but leaves only the helper; the
// calling test goes on.
void setText(const char *key, const char *name, const QString &text)
{
    HKEY opened = nullptr;
    QCOMPARE(
        RegCreateKeyExA(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &opened, nullptr),
        LSTATUS(ERROR_SUCCESS));
    const QByteArray bytes = text.toLocal8Bit();
    // The size counts the terminating zero, which a REG_SZ value should hold: a text of 4 bytes is
    // stored as 5.
    QCOMPARE(RegSetValueExA(opened, name, 0, REG_SZ, reinterpret_cast<const BYTE *>(bytes.constData()),
                            DWORD(bytes.size() + 1)),
             LSTATUS(ERROR_SUCCESS));
    RegCloseKey(opened);
}

void removeLookups()
{
    HKEY msinfo = nullptr;
    // Only the PATH value is taken from this key, while the location key below goes as a whole.
    // Missing keys are no error here.
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, msinfoKey, 0, KEY_SET_VALUE, &msinfo) == ERROR_SUCCESS) {
        RegDeleteValueA(msinfo, "PATH");
        RegCloseKey(msinfo);
    }
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, locationKey);
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, locationKey);
}

} // namespace

void tst_SysInfoOnWindows::initTestCase()
{
    // A skip in initTestCase() skips every test, so init() and its registry deletions do not run
    // either.
    if (qEnvironmentVariable("TOLVANE_THROWAWAY_PREFIX") != QLatin1String("1"))
        QSKIP("changes HKEY_LOCAL_MACHINE: runs only in a throwaway Wine prefix");
    bindings = makePlatform();
}

void tst_SysInfoOnWindows::init()
{
    // Values from the prefix itself or from a run that was cut short would otherwise answer a
    // lookup.
    removeLookups();
    settingsLog.clear();
    settings = std::make_unique<LoggingSettingsStore>(settingsLog);
    messages.shown.clear();
    // Replacing the old folder object deletes the previous test's folder with its tools.
    folder = std::make_unique<QTemporaryDir>();
    about = std::make_unique<frmAbout>(bindings.with(*settings, messages));
    about->show();
}

void tst_SysInfoOnWindows::cleanup()
{
    // The window goes first, since the next init() replaces the settings it was given.
    about.reset();
    removeLookups();
}

void tst_SysInfoOnWindows::pressSystemInfo()
{
    // The button is found by its object name, so a renamed button breaks each test here.
    QTest::mouseClick(about->findChild<QPushButton *>(QStringLiteral("cmdSysInfo")), Qt::LeftButton);
}

QString tst_SysInfoOnWindows::installTool(const QString &relativePath)
{
    const QString path = folder->filePath(relativePath);
    QDir().mkpath(QFileInfo(path).path());
    // The tool is a copy of markerProgram.exe, which must lie beside the test program. QFile::copy
    // does not overwrite, so a path serves once per test; a failed copy gives an empty text.
    if (!QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/markerProgram.exe"), path))
        return {};
    return QDir::toNativeSeparators(path);
}

// Lets the started tool finish and gives what it said; empty if it never ran.
QString tst_SysInfoOnWindows::releaseTool(const QString &path)
{
    const QString unix = QDir::fromNativeSeparators(path);
    // Both files stand beside the tool: for C:/t/a.exe they are C:/t/a.exe.go, made here as the
    // signal, and C:/t/a.exe.ran, read for the answer. The signal must come first, or the tool
    // would be waited for in vain.
    QFile go(unix + QStringLiteral(".go"));
    if (!go.open(QIODevice::WriteOnly))
        return QStringLiteral("cannot release");
    go.close();
    return markerLine(unix + QStringLiteral(".ran"), 15000);
}

void tst_SysInfoOnWindows::theFirstLookupStartsThePathItGives()
{
    const QString tool = installTool(QStringLiteral("Common Files/Microsoft Shared/MSInfo/msinfo32.exe"));
    QVERIFY(!tool.isEmpty());
    // PATH holds the full path of the program file, whereas MSINFO below holds only a folder.
    setText(msinfoKey, "PATH", tool);
    // The second lookup would find another copy: it must not be asked.
    const QString other = installTool(QStringLiteral("Other/MSINFO32.EXE"));
    setText(locationKey, "MSINFO", QFileInfo(other).path());

    pressSystemInfo();

    QCOMPARE(releaseTool(tool), QStringLiteral("released mode 1"));
    // Released as well, so that a wrongly started copy would report itself; an empty answer shows
    // that it never ran.
    QCOMPARE(releaseTool(other), QString());
    QVERIFY(messages.shown.isEmpty());
    QVERIFY(about->isVisible());
}

void tst_SysInfoOnWindows::theSecondLookupFindsTheToolInItsFolder()
{
    const QString tool = installTool(QStringLiteral("Shared Tools/MSINFO32.EXE"));
    QVERIFY(!tool.isEmpty());
    // Only the folder is stored, so the lookup has to add the file name itself. PATH is absent
    // since init(), which makes the first lookup fail.
    setText(locationKey, "MSINFO",
            QDir::toNativeSeparators(QFileInfo(QDir::fromNativeSeparators(tool)).path()));

    pressSystemInfo();

    QCOMPARE(releaseTool(tool), QStringLiteral("released mode 1"));
    QVERIFY(messages.shown.isEmpty());
}

void tst_SysInfoOnWindows::aFolderWithoutTheToolSaysUnavailable()
{
    // The folder does exist, so the missing tool is the one reason for the message.
    QVERIFY(QDir().mkpath(folder->filePath(QStringLiteral("Empty"))));
    setText(locationKey, "MSINFO", QDir::toNativeSeparators(folder->filePath(QStringLiteral("Empty"))));

    pressSystemInfo();

    // Checked before at(0), since a failed QCOMPARE returns and an empty list has no first
    // message.
    QCOMPARE(messages.shown.size(), 1);
    QCOMPARE(messages.shown.at(0).prompt, unavailable);
}

void tst_SysInfoOnWindows::withNeitherValueItSaysUnavailable()
{
    // Nothing is set here: init() has removed both values.
    pressSystemInfo();

    QCOMPARE(messages.shown.size(), 1);
    QCOMPARE(messages.shown.at(0).prompt, unavailable);
    QCOMPARE(messages.shown.at(0).icon, MessageIcon::None);
}

TOLVANE_TEST_MAIN(tst_SysInfoOnWindows)
#include "tst_SysInfoOnWindows.moc"
