// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

// "Show the screen on paired phones": off until the user turns it on, since
// the picture travels over the local network as the presses do. Kept as
// ShowToPhones=yes in the [Screen] section of the receiver's settings file.
class ScreenPictureSetting
{
  public:
    ScreenPictureSetting() = default;
    // Reads the [Screen] section of the file, if there is one. Throws
    // TolvaneError, naming the line, for anything there but ShowToPhones
    // with yes or no.
    explicit ScreenPictureSetting(const QString &settingsPath);

    bool showToPhones() const { return on; }
    // Throws TolvaneError when the file cannot be written; the setting in
    // force changes all the same.
    void setShowToPhones(bool show);

  private:
    void save() const;

    QString path;
    bool on = false;
};
