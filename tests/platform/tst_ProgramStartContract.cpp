// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/ProgramStart.h"
#include "platform/TolvaneError.h"
#include "platform/make/makePlatform.h"
#include "support/core/FakeSysInfo.h"
#include "support/core/markerLine.h"
#include "support/widgets/testMain.h"

#include <QDir>
#include <QFile>
#include <functional>
#include <memory>

// What the system-information lookup relies on from the program start: the
// whole path is the program, it is not awaited, it is shown normally, and a
// failure raises with a description. Checked against the fake that the
// About window's tests use and against this system's own binding, which
// starts a marker program of the tests' own.
class tst_ProgramStartContract : public QObject
{
    Q_OBJECT

  private slots:
    void startsTheWholePathWithoutWaiting_data();
    void startsTheWholePathWithoutWaiting();
    void raisesWithADescription_data();
    void raisesWithADescription();
};

namespace {

#ifdef _WIN32
const QString exe = QStringLiteral(".exe");
#else
const QString exe;
#endif

struct ProgramWorld
{
    virtual ~ProgramWorld() = default;
    virtual ProgramStart &programs() = 0;
    virtual QString pathOf(const QString &name) const = 0;
    // Puts the marker program at this path; false when it cannot.
    virtual bool install(const QString &path) = 0;
    // Lets the started program finish; then what it said, or empty when it
    // did not run within the time given.
    virtual QString release(const QString &path, int waitMs = 15000) = 0;
};

struct FakeWorld final : ProgramWorld
{
    FakePrograms fake;
    ProgramStart &programs() override { return fake; }
    QString pathOf(const QString &name) const override { return QStringLiteral("C:\\Tools\\") + name; }
    bool install(const QString &path) override
    {
        fake.installed.insert(path.toStdWString());
        return true;
    }
    QString release(const QString &path, int) override
    {
        for (const QString &started : fake.started)
            if (started.startsWith(path + QStringLiteral(" (mode ")))
                return QStringLiteral("released mode ") + started.mid(path.size() + 7).chopped(1);
        return {};
    }
};

struct SystemWorld final : ProgramWorld
{
    PlatformBindings bindings = makePlatform();
    QTemporaryDir folder;
    ProgramStart &programs() override { return *bindings.programs; }
    QString pathOf(const QString &name) const override
    {
        return QDir::toNativeSeparators(folder.filePath(name));
    }
    bool install(const QString &path) override
    {
        const QString marker =
            QCoreApplication::applicationDirPath() + QStringLiteral("/markerProgram") + exe;
        const QString target = QDir::fromNativeSeparators(path);
        return QDir().mkpath(QFileInfo(target).path()) && QFile::copy(marker, target);
    }
    QString release(const QString &path, int waitMs) override
    {
        const QString target = QDir::fromNativeSeparators(path);
        QFile go(target + QStringLiteral(".go"));
        if (!go.open(QIODevice::WriteOnly))
            return QStringLiteral("cannot release");
        go.close();
        // Generous: a program's first start on Wine is slow.
        return markerLine(target + QStringLiteral(".ran"), waitMs);
    }
};

using WorldMaker = std::function<std::unique_ptr<ProgramWorld>()>;

const QList<QPair<QString, WorldMaker>> &worlds()
{
    static const QList<QPair<QString, WorldMaker>> all{
        {QStringLiteral("fake"), [] { return std::make_unique<FakeWorld>(); }},
        {QStringLiteral("system"), [] { return std::make_unique<SystemWorld>(); }},
    };
    return all;
}

// What the marker says when it was shown normally: Linux has no window
// modes to give.
QString expectedMode(const QString &world)
{
#ifdef _WIN32
    Q_UNUSED(world);
    return QStringLiteral("mode 1");
#else
    return world == QLatin1String("fake") ? QStringLiteral("mode 1") : QStringLiteral("mode none");
#endif
}

} // namespace

void tst_ProgramStartContract::startsTheWholePathWithoutWaiting_data()
{
    QTest::addColumn<int>("world");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("decoy"); // what splitting at the first blank would start
    for (int world = 0; world < worlds().size(); ++world) {
        const QString name = worlds().at(world).first;
        QTest::addRow("%s: a plain path", qPrintable(name)) << world << "msinfo32" + exe << QString();
        QTest::addRow("%s: a path with blanks", qPrintable(name))
            << world << "Common Files/System Info/msinfo 32" + exe << "Common" + exe;
    }
}

void tst_ProgramStartContract::startsTheWholePathWithoutWaiting()
{
    QFETCH(int, world);
    QFETCH(QString, program);
    QFETCH(QString, decoy);
    const auto here = worlds().at(world).second();
    const QString path = here->pathOf(program);
    QVERIFY(here->install(path));
    const QString decoyPath = decoy.isEmpty() ? QString() : here->pathOf(decoy);
    if (!decoy.isEmpty())
        QVERIFY(here->install(decoyPath));

    // The marker waits to be released: a start that waited would hang here.
    here->programs().start(path.toStdWString(), ProgramStart::NormalFocus);
    QCOMPARE(here->release(path), QStringLiteral("released ") + expectedMode(worlds().at(world).first));
    // Started alongside, the decoy would have finished by now.
    if (!decoy.isEmpty())
        QCOMPARE(here->release(decoyPath, 1000), QString());
}

void tst_ProgramStartContract::raisesWithADescription_data()
{
    QTest::addColumn<int>("world");
    QTest::addColumn<QString>("program");
    for (int world = 0; world < worlds().size(); ++world) {
        const QString name = worlds().at(world).first;
        QTest::addRow("%s: a program that does not exist", qPrintable(name)) << world << "missing" + exe;
        QTest::addRow("%s: an empty path", qPrintable(name)) << world << QString();
    }
}

void tst_ProgramStartContract::raisesWithADescription()
{
    QFETCH(int, world);
    QFETCH(QString, program);
    const auto here = worlds().at(world).second();
    const QString path = program.isEmpty() ? QString() : here->pathOf(program);
    try {
        here->programs().start(path.toStdWString(), ProgramStart::NormalFocus);
        QFAIL("it started");
    } catch (const TolvaneError &error) {
        QVERIFY(!error.description().trimmed().isEmpty());
    }
}

TOLVANE_TEST_MAIN(tst_ProgramStartContract)
#include "tst_ProgramStartContract.moc"
