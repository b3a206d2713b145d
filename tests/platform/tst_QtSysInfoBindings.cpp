// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/TolvaneError.h"
#include "platform/qt/QtFileTest.h"
#include "platform/qt/QtProgramStart.h"
#include "support/widgets/testMain.h"

#include <QDir>
#include <QFile>

// The file test and the program start of this system, on real files.
class tst_QtSysInfoBindings : public QObject
{
    Q_OBJECT

  private slots:
    void findsOnlyNormalFiles_data();
    void findsOnlyNormalFiles();
    void startsAPathWithBlanksAsOneProgram();
    void refusesWhatCannotBeStarted_data();
    void refusesWhatCannotBeStarted();

  private:
    // Shared by all tests and rows of this class, so what one row creates is still there for the
    // next.
    QTemporaryDir folder;
};

void tst_QtSysInfoBindings::findsOnlyNormalFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("exists");
    QTest::newRow("a normal file") << "MSINFO32.EXE" << true;
    // The test creates this file, so the refusal comes from its being hidden and not from its
    // absence.
    QTest::newRow("a hidden file") << ".MSINFO32.EXE" << false;
    QTest::newRow("a folder") << "Folder.EXE" << false;
    QTest::newRow("nothing there") << "missing.exe" << false;
    // Expected to fail on a file system that ignores letter case too, where a plain existence
    // check would find MSINFO32.EXE.
    QTest::newRow("another letter case") << "msinfo32.exe" << false;
}

void tst_QtSysInfoBindings::findsOnlyNormalFiles()
{
    QFETCH(QString, name);
    QFETCH(bool, exists);
    // Opening for writing is enough to create the empty files. They are made for every row,
    // whichever name it asks for.
    for (const char *file : {"MSINFO32.EXE", ".MSINFO32.EXE"}) {
        QFile touch(folder.filePath(QString::fromLatin1(file)));
        QVERIFY(touch.open(QIODevice::WriteOnly));
    }
    QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("Folder.EXE")));
    QtFileTest files;
    QCOMPARE(files.normalFileExists(folder.filePath(name).toStdWString()), exists);
}

void tst_QtSysInfoBindings::startsAPathWithBlanksAsOneProgram()
{
    const QString marker = folder.filePath(QStringLiteral("started"));
    // Split at its blanks, this path would name a program "System" with two arguments, and the
    // marker would never appear.
    const QString program = folder.filePath(QStringLiteral("System Info Tool"));
    QFile script(program);
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write(QStringLiteral("#!/bin/sh\ntouch '%1'\n").arg(marker).toUtf8());
    // Must come before the start: it flushes the script, and Linux refuses to execute a file that
    // is still open for writing.
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QtProgramStart programs;
    programs.start(program.toStdWString(), ProgramStart::NormalFocus);
    // The program runs on its own, so the marker may appear some time after start has returned.
    QTRY_VERIFY(QFile::exists(marker));
}

void tst_QtSysInfoBindings::refusesWhatCannotBeStarted_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("empty") << QString();
    QTest::newRow("missing") << QStringLiteral("/nonexistent/msinfo32");
    // The folder exists and usually carries execute permission, so looking at those two alone
    // would let it through.
    QTest::newRow("a folder") << QDir::tempPath();
}

void tst_QtSysInfoBindings::refusesWhatCannotBeStarted()
{
    QFETCH(QString, path);
    QtProgramStart programs;
    QVERIFY_THROWS_EXCEPTION(TolvaneError, programs.start(path.toStdWString(), ProgramStart::NormalFocus));
}

TOLVANE_TEST_MAIN(tst_QtSysInfoBindings)
#include "tst_QtSysInfoBindings.moc"
