// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/widgets/testMain.h"

#include <QProcess>

// tolvane --help and --version answer on the terminal and end, without a
// window; the program built beside the tests is asked.
class tst_commandLine : public QObject
{
    Q_OBJECT

  private slots:
    void answersOnTheTerminal_data();
    void answersOnTheTerminal();
};

void tst_commandLine::answersOnTheTerminal_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("answer");
    // Each entry is a part the output must contain, not the whole output, so the help may gain
    // text without a change here.
    const QStringList version{QStringLiteral("Tolvane 1.0.2")};
    const QStringList help{QStringLiteral("Usage: "), QStringLiteral("--help"), QStringLiteral("--version"),
                           QStringLiteral("Page Down")};
    QTest::newRow("--version") << QStringList{"--version"} << version;
    QTest::newRow("-v") << QStringList{"-v"} << version;
    QTest::newRow("--help") << QStringList{"--help"} << help;
    QTest::newRow("-h") << QStringList{"-h"} << help;
    // An unknown option must neither end the program with an error nor hide the known one after
    // it.
    QTest::newRow("an unknown option first, then --version")
        << QStringList{"--slides", "--version"} << version;
    QTest::newRow("other words around --help") << QStringList{"show.odp", "--help", "x"} << help;
}

void tst_commandLine::answersOnTheTerminal()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, answer);
    // The path starts from the folder of the test program, so the working directory the test is
    // run from does not matter.
    QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/../tolvane");
#ifdef Q_OS_WIN
    program += QStringLiteral(".exe");
#endif
    QProcess tolvane;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // No display to open a window on: an answer must not need one.
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // With the xcb platform forced and no display named, a program that sets up its window system
    // first would fail. A clean exit thus shows the answer came before that.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    tolvane.setProcessEnvironment(environment);
    tolvane.start(program, arguments);
    QVERIFY2(tolvane.waitForFinished(60000), "the program did not end: it opened its window");
    // The exit code means something only after a normal exit, so a crash is ruled out first.
    QCOMPARE(tolvane.exitStatus(), QProcess::NormalExit);
    QCOMPARE(tolvane.exitCode(), 0);
    const QString output = QString::fromLocal8Bit(tolvane.readAllStandardOutput());
    for (const QString &part : answer)
        QVERIFY2(output.contains(part), qPrintable(output));
}

TOLVANE_TEST_MAIN(tst_commandLine)
#include "tst_commandLine.moc"
