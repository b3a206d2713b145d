/*
 * Keeps text settings in QSettings by application, section and key. Each read or write opens a
 * store of its own through openStore(), so no QSettings object lives between calls. A read that
 * fails gives the caller's default, while a failed save throws.
 */
#include "platform/QtSettingsStore.h"

#include "platform/TolvaneError.h"

#include <QSettings>
#include <memory>

namespace {

std::unique_ptr<QSettings> openStore(const QString &iniFile, const QString &appName)
{
    // Here appName takes the place of the organization, so it is already part of the store's
    // location.
    if (iniFile.isEmpty())
        return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, appName);
    auto store = std::make_unique<QSettings>(iniFile, QSettings::IniFormat);
    // A given file has no such scope: application A, section S and key k become A/S/k.
    store->beginGroup(appName);
    return store;
}

} // namespace

QtSettingsStore::QtSettingsStore(const QString &iniFile)
    : iniFile(iniFile)
{
}

QString QtSettingsStore::ReadSetting(const QString &appName, const QString &section, const QString &key,
                                     const QString &defaultText)
{
    const auto store = openStore(iniFile, appName);
    if (store->status() != QSettings::NoError)
        return defaultText;
    store->beginGroup(section);
    // A missing key gives an invalid QVariant, which the type test below also turns into the
    // default.
    const QVariant value = store->value(key);
    // A hand-edited line such as "a, b" reads back as a list: not one of ours.
    if (value.typeId() != QMetaType::QString)
        return defaultText;
    return value.toString();
}

void QtSettingsStore::WriteSetting(const QString &appName, const QString &section, const QString &key,
                                   const QString &text)
{
    const auto store = openStore(iniFile, appName);
    store->beginGroup(section);
    store->setValue(key, text);
    store->endGroup();
    // setValue() only caches the text; sync() writes it now, so that status() can tell whether
    // that failed.
    store->sync();
    // Only a failed write counts: a garbled file that it replaced does not.
    if (store->status() == QSettings::AccessError) {
        throw TolvaneError(
            QStringLiteral("The setting \"%1\" could not be saved in %2.").arg(key, store->fileName()));
    }
}
