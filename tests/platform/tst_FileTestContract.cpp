// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/FileTest.h"
#include "platform/TolvaneError.h"
#include "platform/make/makePlatform.h"
#include "support/core/FakeSysInfo.h"
#include "support/widgets/testMain.h"

#include <QDir>
#include <QFile>
#include <functional>
#include <memory>

#ifdef _WIN32
#include <windows.h>
#endif

// What the system-information lookup relies on from the file test: only
// normal files count. Checked against the fake that the About window's
// tests use and against this system's own binding, on real files.
class tst_FileTestContract : public QObject
{
    Q_OBJECT

  private slots:
    void findsOnlyNormalFiles_data();
    void findsOnlyNormalFiles();
};

namespace {

enum class Kind {
    Normal,
    Folder,
    Hidden,
    System,
};

struct FileWorld
{
    virtual ~FileWorld() = default;
    virtual FileTest &files() = 0;
    // Makes an entry of this kind and gives its path, or an empty path
    // when this system has no such thing.
    virtual QString make(const QString &name, Kind kind) = 0;
    virtual QString pathOf(const QString &name) const = 0;
};

// The fake knows only the normal files it is told of.
struct FakeWorld final : FileWorld
{
    FakeFiles fake;
    FileTest &files() override { return fake; }
    QString pathOf(const QString &name) const override { return QStringLiteral("C:\\Shared\\") + name; }
    QString make(const QString &name, Kind kind) override
    {
        if (kind == Kind::Normal)
            fake.normalFiles.insert(pathOf(name).toStdWString());
        return pathOf(name);
    }
};

struct SystemWorld final : FileWorld
{
    PlatformBindings bindings = makePlatform();
    QTemporaryDir folder;
    FileTest &files() override { return *bindings.files; }
    QString pathOf(const QString &name) const override
    {
        return QDir::toNativeSeparators(folder.filePath(name));
    }
    QString make(const QString &name, Kind kind) override
    {
        if (kind == Kind::Folder)
            return QDir(folder.path()).mkpath(name) ? pathOf(name) : QString();
#ifndef _WIN32
        if (kind == Kind::System)
            return {};
        // Hidden here means a name that starts with a dot.
        const QString made = kind == Kind::Hidden ? QStringLiteral(".") + name : name;
#else
        const QString made = name;
#endif
        QFile file(folder.filePath(made));
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.close();
#ifdef _WIN32
        const DWORD attribute = kind == Kind::Hidden   ? FILE_ATTRIBUTE_HIDDEN
                                : kind == Kind::System ? FILE_ATTRIBUTE_SYSTEM
                                                       : FILE_ATTRIBUTE_NORMAL;
        if (!SetFileAttributesW(pathOf(made).toStdWString().c_str(), attribute))
            return {};
#endif
        return pathOf(made);
    }
};

using WorldMaker = std::function<std::unique_ptr<FileWorld>()>;

const QList<QPair<QString, WorldMaker>> &worlds()
{
    static const QList<QPair<QString, WorldMaker>> all{
        {QStringLiteral("fake"), [] { return std::make_unique<FakeWorld>(); }},
        {QStringLiteral("system"), [] { return std::make_unique<SystemWorld>(); }},
    };
    return all;
}

} // namespace

void tst_FileTestContract::findsOnlyNormalFiles_data()
{
    QTest::addColumn<int>("world");
    QTest::addColumn<int>("kind");      // -1: nothing is made
    QTest::addColumn<QString>("asked"); // empty: what was made
    QTest::addColumn<bool>("found");
    struct Case
    {
        const char *name;
        int kind;
        const char *asked;
        bool found;
    };
    const QList<Case> cases{
        {"a normal file", int(Kind::Normal), "", true},
        {"a folder", int(Kind::Folder), "", false},
        {"a hidden file", int(Kind::Hidden), "", false},
        {"a system file", int(Kind::System), "", false},
        {"a missing file", -1, "", false},
        {"a missing folder on the way", -1, "gone\\MSINFO32.EXE", false},
        // A search would take the wildcard; the test is for this one name.
        {"a wildcard is no file", int(Kind::Normal), "MSINFO32.*", false},
    };
    for (int world = 0; world < worlds().size(); ++world)
        for (const Case &c : cases)
            QTest::addRow("%s: %s", qPrintable(worlds().at(world).first), c.name)
                << world << c.kind << QString::fromLatin1(c.asked) << c.found;
}

void tst_FileTestContract::findsOnlyNormalFiles()
{
    QFETCH(int, world);
    QFETCH(int, kind);
    QFETCH(QString, asked);
    QFETCH(bool, found);
    const auto here = worlds().at(world).second();
    const QString name = QStringLiteral("MSINFO32.EXE");
    QString path = here->pathOf(name);
    if (kind >= 0) {
        path = here->make(name, Kind(kind));
        if (path.isEmpty())
            QSKIP("this system has no such file");
    }
    if (!asked.isEmpty())
        path = here->pathOf(QDir::fromNativeSeparators(asked));

    // A malformed name may raise instead of answering; it must never be found.
    bool answer = false;
    try {
        answer = here->files().normalFileExists(QDir::toNativeSeparators(path).toStdWString());
    } catch (const TolvaneError &) {
        answer = false;
    }
    QCOMPARE(answer, found);
}

TOLVANE_TEST_MAIN(tst_FileTestContract)
#include "tst_FileTestContract.moc"
