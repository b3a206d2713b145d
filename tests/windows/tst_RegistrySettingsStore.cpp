// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/qt/QtSettingsStore.h"
#include "settings/connectionSettings.h"
#include "support/core/textsToStore.h"
#include "support/widgets/testMain.h"

#include <windows.h>

// The per-user store on Windows: Qt's native format, the registry. Each run
// uses an application name of its own, so the user's own "Tolvane" texts
// are never touched, and removes its key afterwards.
class tst_RegistrySettingsStore : public QObject
{
    Q_OBJECT

  private slots:
    void init();
    void cleanup();
    void textsRoundTripExactly_data();
    void textsRoundTripExactly();
    void theTextsLiveInTheUsersRegistry();
    void missingKeysGiveTheirDefaults();
    void onlyChangedKeysAreWritten();

  private:
    // Stays the same for all tests of one run, as the process ID does, so each test relies on
    // cleanup() having emptied the key before it.
    QString appName;
};

namespace {

// Every value name under the application's key, with its path, as text.
QStringList valuesUnder(const std::wstring &key)
{
    QStringList found;
    HKEY opened = nullptr;
    // A missing key gives an empty list, as a key without values does, so the size checks in the
    // tests fail plainly.
    if (RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS)
        return found;
    wchar_t name[256];
    for (DWORD index = 0;; ++index) {
        // RegEnumValueW reads the buffer's size in characters from this and overwrites it with the
        // name's length, so it is set anew for each index.
        DWORD length = DWORD(std::size(name));
        if (RegEnumValueW(opened, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        found << QString::fromWCharArray(name, int(length));
    }
    for (DWORD index = 0;; ++index) {
        DWORD length = DWORD(std::size(name));
        if (RegEnumKeyExW(opened, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        const QString sub = QString::fromWCharArray(name, int(length));
        // Goes down one level and puts the subkey's name in front: the value "Remote Port" in the
        // subkey "Settings" comes back as "Settings/Remote Port".
        for (const QString &inner : valuesUnder(key + L"\\" + sub.toStdWString()))
            found << sub + QLatin1Char('/') + inner;
    }
    RegCloseKey(opened);
    found.sort();
    return found;
}

} // namespace

void tst_RegistrySettingsStore::init()
{
    appName = QStringLiteral("Tolvane test %1").arg(GetCurrentProcessId());
}

void tst_RegistrySettingsStore::cleanup()
{
    // The application name is process-wide and onlyChangedKeysAreWritten() changes it. cleanup()
    // runs after a failed test too, so the call is repeated here.
    applyAppIdentity();
    // Both results are ignored: a test may have written nothing, and the second call may find the
    // key already gone.
    RegDeleteTreeW(HKEY_CURRENT_USER, (L"Software\\" + appName.toStdWString()).c_str());
    RegDeleteKeyW(HKEY_CURRENT_USER, (L"Software\\" + appName.toStdWString()).c_str());
}

void tst_RegistrySettingsStore::textsRoundTripExactly_data()
{
    addTextsThatMustRoundTrip();
}

void tst_RegistrySettingsStore::textsRoundTripExactly()
{
    QFETCH(QString, text);
    // One object writes and another reads, so the text cannot come from the writer's own members.
    QtSettingsStore().WriteSetting(appName, "Settings", "Remote IP", text);
    QCOMPARE(QtSettingsStore().ReadSetting(appName, "Settings", "Remote IP", QStringLiteral("default")),
             text);
}

void tst_RegistrySettingsStore::theTextsLiveInTheUsersRegistry()
{
    QtSettingsStore().WriteSetting(appName, "Settings", "Remote Port", "6001");
    const QStringList values = valuesUnder(L"Software\\" + appName.toStdWString());
    QCOMPARE(values.size(), 1);
    QVERIFY2(values.at(0).endsWith(QLatin1String("Settings/Remote Port")), qPrintable(values.join(", ")));
}

void tst_RegistrySettingsStore::missingKeysGiveTheirDefaults()
{
    QtSettingsStore store;
    QCOMPARE(store.ReadSetting(appName, "Settings", "Remote IP", "d1"), QStringLiteral("d1"));
    store.WriteSetting(appName, "Settings", "Remote Port", "7");
    // A sibling in the same section now exists and must not change the answer. The next check asks
    // for the written key in another section.
    QCOMPARE(store.ReadSetting(appName, "Settings", "Remote IP", "d1"), QStringLiteral("d1"));
    QCOMPARE(store.ReadSetting(appName, "Other", "Remote Port", "d2"), QStringLiteral("d2"));
}

void tst_RegistrySettingsStore::onlyChangedKeysAreWritten()
{
    // The settings are kept under the application's name: the test's own.
    QCoreApplication::setApplicationName(appName);
    QtSettingsStore store;
    // Equal texts must write nothing, while the differing pair below must write, so exactly one
    // value is expected.
    connectionSettings::writeBackIfChanged(store, connectionSettings::keyRemoteIP, "slides.test",
                                           "slides.test");
    connectionSettings::writeBackIfChanged(store, connectionSettings::keyRemotePort, "50001", "6001");
    // Comes before the checks because a failed QCOMPARE leaves the function at once.
    applyAppIdentity();
    const QStringList values = valuesUnder(L"Software\\" + appName.toStdWString());
    QCOMPARE(values.size(), 1);
    QVERIFY(values.at(0).endsWith(QLatin1String("Settings/Remote Port")));
}

TOLVANE_TEST_MAIN(tst_RegistrySettingsStore)
#include "tst_RegistrySettingsStore.moc"
