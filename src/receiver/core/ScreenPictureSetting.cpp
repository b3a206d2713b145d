// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "receiver/core/ScreenPictureSetting.h"

#include "platform/TolvaneError.h"
#include "receiver/core/quotedText.h"
#include "receiver/core/readSettingsFile.h"
#include "receiver/core/replaceSection.h"

#include <QFileInfo>

namespace {
// Loads one yes-or-no setting from its section of the settings file and writes it back when it
// changes. The constructor keeps the path even when no file exists yet, and save() hands that same
// path on for writing. With an empty path, as after default construction, the setting lives in
// memory only.
const QString sectionName = QStringLiteral("Screen");
const QString showKey = QStringLiteral("ShowToPhones");
} // namespace

ScreenPictureSetting::ScreenPictureSetting(const QString &settingsPath)
    : path(settingsPath)
{
    if (!QFileInfo::exists(path))
        return;
    for (const SettingsLine &line : readSettingsFile(path)) {
        if (line.section.compare(sectionName, Qt::CaseInsensitive) != 0)
            continue;
        // Case and surrounding spaces do not matter, so " Yes " is read as yes.
        const QString value = line.value.trimmed().toLower();
        if (line.name.compare(showKey, Qt::CaseInsensitive) != 0
            || (value != QLatin1String("yes") && value != QLatin1String("no")))
            throw TolvaneError(
                QStringLiteral("%1 line %2: [%3] holds only %4=yes or %4=no, not %5")
                    .arg(path)
                    .arg(line.number)
                    .arg(sectionName, showKey, quotedText(line.name + QLatin1Char('=') + line.value)));
        // When the key is repeated, the last line wins.
        on = value == QLatin1String("yes");
    }
}

void ScreenPictureSetting::setShowToPhones(bool show)
{
    // An unchanged value leaves the file alone.
    if (show == on)
        return;
    on = show;
    save();
}

// Rewrites the [Screen] section only: every other line stays as written.
void ScreenPictureSetting::save() const
{
    if (!path.isEmpty())
        replaceSection(path, sectionName, {showKey + (on ? QStringLiteral("=yes") : QStringLiteral("=no"))},
                       QStringLiteral("the screen's setting"));
}
