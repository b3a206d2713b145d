// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "settings/connectionSettings.h"

#include "platform/SettingsStore.h"

#include <QCoreApplication>

namespace connectionSettings {

// Reads and writes single connection settings through the store it is given, under the
// application's name and one fixed section, so that name must be set before either call.
QString read(SettingsStore &store, const QString &key, const QString &defaultText)
{
    return store.ReadSetting(QCoreApplication::applicationName(), section, key, defaultText);
}

void writeBackIfChanged(SettingsStore &store, const QString &key, const QString &savedText,
                        const QString &currentText)
{
    // Case and spaces count as a difference. A default nobody edited is equal to the text read, so
    // it is not stored.
    if (currentText != savedText)
        store.WriteSetting(QCoreApplication::applicationName(), section, key, currentText);
}

} // namespace connectionSettings
