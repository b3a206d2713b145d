// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

// The per-user store of texts, addressed by application, section and key.
class SettingsStore
{
  public:
    virtual ~SettingsStore() = default;

    // Never throws: whatever cannot be read gives the default.
    virtual QString ReadSetting(const QString &appName, const QString &section, const QString &key,
                                const QString &defaultText) = 0;
    // Throws TolvaneError when the text could not be stored.
    virtual void WriteSetting(const QString &appName, const QString &section, const QString &key,
                              const QString &text) = 0;
};
