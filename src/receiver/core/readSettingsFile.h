// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <vector>

// One "name=value" line of a settings file, and where it stands.
struct SettingsLine
{
    int number;
    QString section; // as written between the brackets, or empty before any
    QString name;
    QString value;
};

// The settings file as lines of the form [Section] and name=value, with
// blank lines and lines that begin with ";" or "#" left out. Throws
// TolvaneError, naming the file and the line, for a file that is not a
// regular file (a FIFO would hang us), that is too large to be one, that
// cannot be read, for a line without "=" and for a name given twice in a
// section (case does not matter: Forward and forward are one button).
std::vector<SettingsLine> readSettingsFile(const QString &path);
