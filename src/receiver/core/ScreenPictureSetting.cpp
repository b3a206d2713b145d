// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "receiver/core/ScreenPictureSetting.h"

#include "platform/TolvaneError.h"
#include "receiver/core/quotedText.h"
#include "receiver/core/readSettingsFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

namespace {
const QString sectionName = QStringLiteral("Screen");
const QString sectionLine = QLatin1Char('[') + sectionName + QLatin1Char(']');
const QString showKey = QStringLiteral("ShowToPhones");

bool isSectionLine(const QString &line)
{
    return line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'));
}
} // namespace

ScreenPictureSetting::ScreenPictureSetting(const QString &settingsPath)
    : path(settingsPath)
{
    if (!QFileInfo::exists(path))
        return;
    for (const SettingsLine &line : readSettingsFile(path)) {
        if (line.section.compare(sectionName, Qt::CaseInsensitive) != 0)
            continue;
        const QString value = line.value.trimmed().toLower();
        if (line.name.compare(showKey, Qt::CaseInsensitive) != 0
            || (value != QLatin1String("yes") && value != QLatin1String("no")))
            throw TolvaneError(
                QStringLiteral("%1 line %2: [%3] holds only %4=yes or %4=no, not %5")
                    .arg(path)
                    .arg(line.number)
                    .arg(sectionName, showKey, quotedText(line.name + QLatin1Char('=') + line.value)));
        on = value == QLatin1String("yes");
    }
}

void ScreenPictureSetting::setShowToPhones(bool show)
{
    if (show == on)
        return;
    on = show;
    save();
}

// Rewrites the [Screen] section only: every other line stays as written.
void ScreenPictureSetting::save() const
{
    if (path.isEmpty())
        return;
    QStringList kept;
    {
        // Closed before the new file takes its place: Windows renames over
        // no open file.
        QFile old(path);
        if (old.open(QIODevice::ReadOnly | QIODevice::Text)) {
            bool inSection = false;
            while (!old.atEnd()) {
                QString line = QString::fromUtf8(old.readLine());
                line.chop(line.endsWith(QLatin1Char('\n')) ? 1 : 0);
                if (isSectionLine(line.trimmed()))
                    inSection = line.trimmed().compare(sectionLine, Qt::CaseInsensitive) == 0;
                if (!inSection)
                    kept << line;
            }
        }
    }
    while (!kept.isEmpty() && kept.last().trimmed().isEmpty())
        kept.removeLast();
    if (!kept.isEmpty())
        kept << QString();
    kept << sectionLine << showKey + (on ? QStringLiteral("=yes") : QStringLiteral("=no"));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)
        || file.write((kept.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8()) < 0 || !file.commit())
        throw TolvaneError(
            QStringLiteral("the screen's setting cannot be kept in %1: %2").arg(path, file.errorString()));
}
