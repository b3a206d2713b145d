// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/qt/QtSettingsStore.h"

#include "platform/TolvaneError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <filesystem>
#include <memory>
#include <system_error>

namespace {

std::unique_ptr<QSettings> openStore(const QString &iniFile, const QString &appName)
{
    if (iniFile.isEmpty())
        return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, appName);
    auto store = std::make_unique<QSettings>(iniFile, QSettings::IniFormat);
    store->beginGroup(appName);
    return store;
}

// The file that QSettings would open for this application, found without
// opening it; none where the registry holds the texts.
QString storeFileName(const QString &iniFile, const QString &appName)
{
    if (!iniFile.isEmpty())
        return iniFile;
#ifdef Q_OS_WIN
    Q_UNUSED(appName);
    return {};
#else
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u'/' + appName
           + QStringLiteral(".conf");
#endif
}

// Only a regular file, or a link to one, is ever opened: a FIFO or a device
// would hang the reader, and a write would replace it.
bool isRegularOrAbsent(const QString &fileName)
{
    if (fileName.isEmpty())
        return true;
    const QFileInfo info(fileName);
    return info.isFile() || (!info.exists() && !info.isSymLink());
}

// Whether the bytes are text that reads back as it is: UTF-8 without a NUL.
// QSettings turns anything else into U+FFFD or cuts it short, and would
// write that back over the whole file.
bool isText(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    return !utf8.hasError() && !bytes.contains('\0');
}

// Whether QSettings can read all of the file. It tells of a damaged file
// only the first time that the process reads it, and only for the sections
// asked for, so it reads a copy under a name of its own, whole. The copy is
// written from the bytes already read, not by QFile::copy, which would wait
// for the disk to flush a file that is deleted at once: the reads at start
// come here.
bool readsCleanly(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError || !isText(bytes))
        return false;
    const QTemporaryDir scratch;
    QFile copy(scratch.filePath(QStringLiteral("settings.ini")));
    if (!scratch.isValid() || !copy.open(QIODevice::WriteOnly | QIODevice::NewOnly)
        || copy.write(bytes) != bytes.size() || !copy.flush())
        return false;
    copy.close();
    QSettings probe(copy.fileName(), QSettings::IniFormat);
    probe.allKeys();
    return probe.status() == QSettings::NoError;
}

// A file that QSettings cannot read would be replaced by what it understood
// of it, which can be nothing: its bytes go aside, under a name beside it,
// before anything is written. The name is always a new file of our own,
// made exclusively, so that a link of that name is never followed.
void setAside(const QString &fileName)
{
    const TolvaneError failed(
        QStringLiteral("The settings file %1 cannot be read, and could not be set aside "
                       "before saving: nothing was saved.")
            .arg(QDir::toNativeSeparators(fileName)));
    QString aside;
    for (int n = 1;; ++n) {
        aside = fileName + (n == 1 ? QStringLiteral(".unreadable") : QStringLiteral(".unreadable-%1").arg(n));
        QFile placeholder(aside);
        if (placeholder.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            break;
        const QFileInfo taken(aside);
        if ((!taken.exists() && !taken.isSymLink()) || n == 10000)
            throw failed;
    }
    // Renamed over our own empty file: the bytes and permissions stay as
    // they were, even where we may not read them.
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(QDir::toNativeSeparators(fileName).toStdU16String()),
                            std::filesystem::path(QDir::toNativeSeparators(aside).toStdU16String()), error);
    if (error) {
        QFile::remove(aside);
        throw failed;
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
    if (!isRegularOrAbsent(storeFileName(iniFile, appName)))
        return defaultText;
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
    const QString expected = storeFileName(iniFile, appName);
    if (!isRegularOrAbsent(expected)) {
        throw TolvaneError(QStringLiteral("The settings file %1 is not a regular file: nothing was saved.")
                               .arg(QDir::toNativeSeparators(expected)));
    }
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
        throw TolvaneError(QStringLiteral("The setting \"%1\" could not be saved in %2.")
                               .arg(key, QDir::toNativeSeparators(store->fileName())));
    }
}
