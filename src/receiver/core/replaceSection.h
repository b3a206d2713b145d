// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QStringList>

// Puts lines in the place of one [section] of the settings file at path
// (none when lines is empty): the user's other lines and comments stay as
// they were written. Written through replaceFile, so a full disk leaves the
// old file whole. Throws TolvaneError "WHAT cannot be kept in PATH: WHY",
// also when the old file cannot be read, since its lines would be lost.
void replaceSection(const QString &path, const QString &section, const QStringList &lines,
                    const QString &what);
