// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/qt/QtSettingsStore.h"

#include "platform/TolvaneError.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <memory>

namespace {

std::unique_ptr<QSettings> openStore(const QString &iniFile, const QString &appName)
{
    if (iniFile.isEmpty())
        return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, appName);
    auto store = std::make_unique<QSettings>(iniFile, QSettings::IniFormat);
    store->beginGroup(appName);
    return store;
}

// Whether QSettings can read all of the file. It tells of a damaged file
// only the first time that the process reads it, and only for the sections
// asked for, so it reads a copy under a name of its own, whole.
bool readsCleanly(const QString &fileName)
{
    const QTemporaryDir scratch;
    const QString copy = scratch.filePath(QStringLiteral("settings.ini"));
    if (!scratch.isValid() || !QFile::copy(fileName, copy))
        return false;
    QSettings probe(copy, QSettings::IniFormat);
    probe.allKeys();
    return probe.status() == QSettings::NoError;
}

// A file that QSettings cannot read would be replaced by what it understood
// of it, which can be nothing: its bytes go aside, under a name beside it,
// before anything is written.
void setAside(const QString &fileName)
{
    QString aside = fileName + QStringLiteral(".unreadable");
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = fileName + QStringLiteral(".unreadable-%1").arg(n);
    if (!QFile::rename(fileName, aside)) {
        throw TolvaneError(QStringLiteral("The settings file %1 cannot be read, and could not be set aside "
                                          "before saving: nothing was saved.")
                               .arg(fileName));
    }
}

} // namespace

QtSettingsStore::QtSettingsStore(const QString &iniFile)
    : iniFile(iniFile)
{
}

bool QtSettingsStore::isUnreadableFile(const QString &fileName)
{
    // None on Windows, where the registry holds the texts.
    const QFileInfo info(fileName);
    if (!info.isFile())
        return false;
    if (verdict.fileName != fileName || verdict.size != info.size()
        || verdict.modified != info.lastModified())
        verdict = {fileName, info.size(), info.lastModified(), !readsCleanly(fileName)};
    return verdict.unreadable;
}

QString QtSettingsStore::ReadSetting(const QString &appName, const QString &section, const QString &key,
                                     const QString &defaultText)
{
    const auto store = openStore(iniFile, appName);
    if (isUnreadableFile(store->fileName()) || store->status() != QSettings::NoError)
        return defaultText;
    store->beginGroup(section);
    const QVariant value = store->value(key);
    // A hand-edited line such as "a, b" reads back as a list: not one of ours.
    if (value.typeId() != QMetaType::QString)
        return defaultText;
    return value.toString();
}

void QtSettingsStore::WriteSetting(const QString &appName, const QString &section, const QString &key,
                                   const QString &text)
{
    auto store = openStore(iniFile, appName);
    const QString fileName = store->fileName();
    if (isUnreadableFile(fileName)) {
        // Aside before QSettings writes back what it understood of it.
        store.reset();
        setAside(fileName);
        store = openStore(iniFile, appName);
    }
    store->beginGroup(section);
    store->setValue(key, text);
    store->endGroup();
    store->sync();
    // Only a failed write counts: a garbled file that it replaced does not.
    if (store->status() == QSettings::AccessError) {
        throw TolvaneError(
            QStringLiteral("The setting \"%1\" could not be saved in %2.").arg(key, store->fileName()));
    }
}
