// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/SettingsStore.h"

#include <QDateTime>

// The per-user store on QSettings: Qt's native store (an INI file under the
// XDG configuration folder on Linux, the registry on Windows), one scope per
// application name.
class QtSettingsStore final : public SettingsStore
{
  public:
    QtSettingsStore() = default;
    // Keeps every application's texts in this one INI file instead.
    explicit QtSettingsStore(const QString &iniFile);

    QString ReadSetting(const QString &appName, const QString &section, const QString &key,
                        const QString &defaultText) override;
    void WriteSetting(const QString &appName, const QString &section, const QString &key,
                      const QString &text) override;

  private:
    // Whether the store's own file is there and cannot be read whole; the
    // verdict holds while the file stays as it was, so that the reads at
    // start look at it once.
    bool isUnreadableFile(const QString &fileName);

    QString iniFile;
    struct Verdict
    {
        QString fileName;
        qint64 size = -1;
        QDateTime modified;
        bool unreadable = false;
    } verdict;
};
