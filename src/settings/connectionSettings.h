// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

class SettingsStore;

// Where the address and port of the slideshow computer are remembered.
namespace connectionSettings {

inline const QString section = QStringLiteral("Settings");
inline const QString keyRemoteIP = QStringLiteral("Remote IP");
inline const QString keyRemotePort = QStringLiteral("Remote Port");
inline const QString defaultRemoteIP = QStringLiteral("192.168.1.101");
inline const QString defaultRemotePort = QStringLiteral("50001");

// Reads one key of the program's section; never throws.
QString read(SettingsStore &store, const QString &key, const QString &defaultText);

// Writes the current text back only where it differs, exactly, from what was
// read at start. Throws TolvaneError when a write fails.
void writeBackIfChanged(SettingsStore &store, const QString &key, const QString &savedText,
                        const QString &currentText);

} // namespace connectionSettings
