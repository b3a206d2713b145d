// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/make/makeLoginStart.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>
#include <stdexcept>
#if defined(_WIN32)
#include <windows.h>
#endif

// The receiver's start at login on this system's own binding: an autostart
// entry in the test's own settings folder, or the Run key of the test's own
// Wine prefix.
class tst_LoginStart : public QObject
{
    Q_OBJECT

  private slots:
    // Runs before each row, so each starts with a new binding and with the start at login turned
    // off.
    void init();
    void turnsOnAndOff_data();
    void turnsOnAndOff();
#if !defined(_WIN32)
    void saysWhyItCannotTurnOn();
#endif

  private:
    std::unique_ptr<LoginStart> loginStart;
};

namespace {

#if defined(_WIN32)
// Gives the Run value's text, or an empty string when it can't be read as a string. The size
// passed is in bytes, not characters; RegGetValueW ends the text with a null, so no length is
// needed afterwards.
QString runValue()
{
    wchar_t value[1024];
    DWORD size = sizeof value;
    const LONG status = RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run",
                                     L"Tolvane Receiver", RRF_RT_REG_SZ, nullptr, value, &size);
    return status == ERROR_SUCCESS ? QString::fromWCharArray(value) : QString();
}
#else
// Follows XDG_CONFIG_HOME, which main() points at a temporary folder.
QString entryPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/autostart/tolvane-receiver.desktop");
}
#endif

} // namespace

void tst_LoginStart::init()
{
    loginStart = makeLoginStart();
    // Clears what a failed row may have left. On the very first run there is nothing to remove, so
    // turnOff() has to accept that.
    loginStart->turnOff();
}

void tst_LoginStart::turnsOnAndOff_data()
{
    QTest::addColumn<QString>("program");
    // On Windows this is the whole Run value, elsewhere the whole line of the entry including
    // Exec=.
    QTest::addColumn<QString>("execLine");
#if defined(_WIN32)
    // The Run value as Windows shows and starts it: quoted, its own separators.
    QTest::newRow("a plain path") << QStringLiteral("C:\\Tolvane\\tolvane-receiver.exe")
                                  << QStringLiteral("\"C:\\Tolvane\\tolvane-receiver.exe\"");
    QTest::newRow("a path with blanks")
        << QStringLiteral("C:\\Program Files\\Tolvane\\tolvane-receiver.exe")
        << QStringLiteral("\"C:\\Program Files\\Tolvane\\tolvane-receiver.exe\"");
    QTest::newRow("a path in Qt's separators")
        << QStringLiteral("C:/Program Files/Tolvane/bin/tolvane-receiver.exe")
        << QStringLiteral("\"C:\\Program Files\\Tolvane\\bin\\tolvane-receiver.exe\"");
#else
    QTest::newRow("a plain path") << QStringLiteral("/usr/bin/tolvane-receiver")
                                  << QStringLiteral("Exec=/usr/bin/tolvane-receiver");
    QTest::newRow("a path with blanks") << QStringLiteral("/opt/Tolvane Receiver/tolvane-receiver")
                                        << QStringLiteral("Exec=\"/opt/Tolvane Receiver/tolvane-receiver\"");
    // Two layers of escaping meet: inside quotes the Exec key puts a backslash before a dollar
    // sign or a quote, and the entry file's string rules double that backslash. So a$b stands in
    // the file as a\\$b, with two backslashes; the C++ literal doubles them once more.
    QTest::newRow("a path with signs the Exec key escapes")
        << QStringLiteral("/home/a$b/\"x\"/tolvane-receiver")
        << QStringLiteral("Exec=\"/home/a\\\\$b/\\\\\"x\\\\\"/tolvane-receiver\"");
#endif
}

void tst_LoginStart::turnsOnAndOff()
{
    QFETCH(QString, program);
    QFETCH(QString, execLine);

    QVERIFY(!loginStart->isOn());
    // The second turnOn() must replace the first, not add to it; the checks below would find a
    // leftover of this path.
    loginStart->turnOn("elsewhere");
    loginStart->turnOn(program.toStdString());
    QVERIFY(loginStart->isOn());
    // Another binding, as in the next run, sees it too.
    QVERIFY(makeLoginStart()->isOn());
#if !defined(_WIN32)
    QFile entry(entryPath());
    QVERIFY(entry.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(entry.readAll()).split(QLatin1Char('\n'));
    // Compares complete lines, so an Exec line with anything before or after the expected text
    // doesn't count.
    QVERIFY2(lines.contains(execLine), qPrintable(lines.join(QLatin1Char('\n'))));
    QCOMPARE(lines.filter(QStringLiteral("Exec=")).size(), 1);
    const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (validator.isEmpty())
        qInfo("no desktop-file-validate here: the entry is not validated");
    else {
        QProcess check;
        check.start(validator, {entryPath()});
        QVERIFY(check.waitForFinished(20000));
        const QByteArray said = check.readAll();
        // Exit code 0 is not enough: any remark on standard output fails the row too, and is shown
        // as the message.
        QVERIFY2(check.exitCode() == 0 && said.isEmpty(), said.constData());
    }
#else
    QCOMPARE(runValue(), execLine);
#endif
    loginStart->turnOff();
    QVERIFY(!loginStart->isOn());
    // Turning off what is already off must not raise.
    loginStart->turnOff();
}

#if !defined(_WIN32)
void tst_LoginStart::saysWhyItCannotTurnOn()
{
    // A file where the autostart folder should be.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                           + QStringLiteral("/autostart");
    // An earlier row may have left the folder behind, and a file of the same name can't be opened
    // while it exists.
    QDir(folder).removeRecursively();
    QFile blocker(folder);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    try {
        loginStart->turnOn("/usr/bin/tolvane-receiver");
        QFAIL("turned on without a word");
    } catch (const std::runtime_error &error) {
        // The error must name the entry's full path, so that the user can see what is in the way.
        QVERIFY2(QString::fromStdString(error.what()).contains(entryPath()), error.what());
    }
    // A failed turnOn() must not count as on.
    QVERIFY(!loginStart->isOn());
    QVERIFY(blocker.remove());
}
#endif

// Never near the user's own settings.
int main(int argc, char *argv[])
{
    // Declared first so that it is destroyed last, which deletes the folder only after the test
    // object is gone. The variable is set before any binding is made or any path is looked up.
    QTemporaryDir configHome;
    qputenv("XDG_CONFIG_HOME", configHome.path().toLocal8Bit());
    QCoreApplication app(argc, argv);
    tst_LoginStart test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_LoginStart.moc"
