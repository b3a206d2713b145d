// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/Registry.h"
#include "support/core/FakeSysInfo.h"
#include "support/widgets/testMain.h"

#include <functional>
#include <memory>

#ifdef _WIN32
#include "platform/win32/Win32Registry.h"

#include <windows.h>
#endif

// What the About window relies on from the registry, checked against the
// fake that its tests use and, on Windows, against advapi32 itself, so that
// the fake cannot drift from what Windows does.
class tst_RegistryContract : public QObject
{
    Q_OBJECT

  private slots:
    void readsAValueAsAdvapi32Does_data();
    void readsAValueAsAdvapi32Does();
    void aMissingKeyDoesNotOpen_data();
    void aMissingKeyDoesNotOpen();
};

namespace {

// A registry with one key of the test's own under HKEY_LOCAL_MACHINE, into
// which values are written for real.
struct RegistryWorld
{
    virtual ~RegistryWorld() = default;
    virtual Registry &registry() = 0;
    virtual std::string key() const = 0;
    // Makes the key, with one other value in it; the reason when this world
    // cannot be written here.
    virtual QString prepare() = 0;
    virtual bool set(const std::string &name, std::uint32_t type, const QByteArray &data) = 0;
};

struct FakeWorld final : RegistryWorld
{
    FakeRegistry fake;
    Registry &registry() override { return fake; }
    std::string key() const override { return "SOFTWARE\\Tolvane contract"; }
    QString prepare() override
    {
        set("other", 1, QByteArray("x"));
        return {};
    }
    bool set(const std::string &name, std::uint32_t type, const QByteArray &data) override
    {
        fake.set(key(), name, type, data.toStdString());
        return true;
    }
};

#ifdef _WIN32
// Real keys under HKLM\SOFTWARE, removed again with everything in them.
struct Advapi32World final : RegistryWorld
{
    win32::Win32Registry advapi32;
    std::string name = "SOFTWARE\\Tolvane contract test " + std::to_string(GetCurrentProcessId());
    HKEY written = nullptr;

    ~Advapi32World() override
    {
        if (written) {
            RegCloseKey(written);
            RegDeleteTreeA(HKEY_LOCAL_MACHINE, name.c_str());
        }
    }
    Registry &registry() override { return advapi32; }
    std::string key() const override { return name; }
    QString prepare() override
    {
        const LSTATUS created = RegCreateKeyExA(HKEY_LOCAL_MACHINE, name.c_str(), 0, nullptr, 0,
                                                KEY_ALL_ACCESS, nullptr, &written, nullptr);
        if (created != ERROR_SUCCESS) {
            written = nullptr;
            return QStringLiteral("cannot write under HKEY_LOCAL_MACHINE here (error %1)").arg(created);
        }
        return set("other", 1, QByteArray("x")) ? QString() : QStringLiteral("cannot write a value");
    }
    bool set(const std::string &value, std::uint32_t type, const QByteArray &data) override
    {
        // A text whose counted bytes are followed by a zero is stored with
        // that terminator counted too; a byte that is not zero keeps the
        // value exactly as counted.
        const QByteArray padded = data + '\x01';
        return RegSetValueExA(written, value.c_str(), 0, type,
                              reinterpret_cast<const BYTE *>(padded.constData()), DWORD(data.size()))
               == ERROR_SUCCESS;
    }
};
#endif

using WorldMaker = std::function<std::unique_ptr<RegistryWorld>()>;

QList<QPair<QString, WorldMaker>> worlds()
{
    QList<QPair<QString, WorldMaker>> all{
        {QStringLiteral("fake"), [] { return std::make_unique<FakeWorld>(); }}};
#ifdef _WIN32
    all.append({QStringLiteral("advapi32"), [] { return std::make_unique<Advapi32World>(); }});
#endif
    return all;
}

WorldMaker worldNamed(const QString &name)
{
    for (const auto &world : worlds())
        if (world.first == name)
            return world.second;
    return {};
}

} // namespace

void tst_RegistryContract::readsAValueAsAdvapi32Does_data()
{
    QTest::addColumn<QString>("world");
    QTest::addColumn<bool>("present");
    QTest::addColumn<quint32>("type");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("result");

    const QByteArray tools("C:\\Tools");
    struct Case
    {
        const char *name;
        bool present;
        quint32 type;
        QByteArray data;
        int result;
    };
    const QList<Case> cases{
        {"a text with its terminator", true, 1, QByteArray(tools.constData(), tools.size() + 1),
         Registry::Success},
        {"a text without one", true, 1, tools, Registry::Success},
        {"a 32-bit number", true, 4, QByteArray("\x02\x01\x00\x00", 4), Registry::Success},
        {"an expandable text", true, 2, QByteArray("%SystemRoot%\\msinfo32.exe\0", 26), Registry::Success},
        {"a list of texts", true, 7, QByteArray("one\0two\0\0", 9), Registry::Success},
        {"a value with no data", true, 1, QByteArray(), Registry::Success},
        {"exactly 1024 bytes", true, 1, QByteArray(1024, 'x'), Registry::Success},
        {"1025 bytes do not fit", true, 1, QByteArray(1025, 'x'), Registry::MoreData},
        {"a missing value", false, 1, QByteArray(), Registry::FileNotFound},
    };
    for (const auto &world : worlds())
        for (const Case &c : cases)
            QTest::addRow("%s: %s", qPrintable(world.first), c.name)
                << world.first << c.present << c.type << c.data << c.result;
}

void tst_RegistryContract::readsAValueAsAdvapi32Does()
{
    QFETCH(QString, world);
    QFETCH(bool, present);
    QFETCH(quint32, type);
    QFETCH(QByteArray, data);
    QFETCH(int, result);
    const auto here = worldNamed(world)();
    const QString cannot = here->prepare();
    if (!cannot.isEmpty())
        QSKIP(qPrintable(cannot));
    if (present)
        QVERIFY(here->set("value", type, data));

    Registry &registry = here->registry();
    Registry::Key key = Registry::NullKey;
    QCOMPARE(registry.RegOpenKeyExA(Registry::HKeyLocalMachine, here->key(), 0, Registry::KeyRead, key),
             Registry::Success);
    QVERIFY(key != Registry::NullKey);

    // As the About window asks: a buffer of 1024 zero bytes.
    std::array<unsigned char, 1024> buffer{};
    std::uint32_t readType = 0xFFFF;
    std::uint32_t size = buffer.size();
    QCOMPARE(registry.RegQueryValueExA(key, "value", readType, buffer.data(), size), result);
    if (result == Registry::Success) {
        QCOMPARE(readType, type);
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(buffer.data()), int(size)), data);
    } else if (result == Registry::MoreData) {
        // Windows may ask for more than the bytes of the 8-bit text.
        QVERIFY2(size >= std::uint32_t(data.size()), qPrintable(QString::number(size)));
    }
    QCOMPARE(registry.RegCloseKey(key), Registry::Success);
}

void tst_RegistryContract::aMissingKeyDoesNotOpen_data()
{
    QTest::addColumn<QString>("world");
    for (const auto &world : worlds())
        QTest::newRow(qPrintable(world.first)) << world.first;
}

void tst_RegistryContract::aMissingKeyDoesNotOpen()
{
    QFETCH(QString, world);
    const auto here = worldNamed(world)();
    Registry::Key key = Registry::NullKey;
    QCOMPARE(here->registry().RegOpenKeyExA(Registry::HKeyLocalMachine, here->key() + "\\missing", 0,
                                            Registry::KeyRead, key),
             Registry::FileNotFound);
    QCOMPARE(key, Registry::NullKey);
}

TOLVANE_TEST_MAIN(tst_RegistryContract)
#include "tst_RegistryContract.moc"
