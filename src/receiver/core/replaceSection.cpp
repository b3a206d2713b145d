// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "receiver/core/replaceSection.h"

#include "platform/TolvaneError.h"
#include "receiver/core/replaceFile.h"

#include <QFile>
#include <QFileInfo>

namespace {

bool isSectionLine(const QString &line)
{
    return line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'));
}

} // namespace

void replaceSection(const QString &path, const QString &section, const QStringList &lines,
                    const QString &what)
{
    const QString sectionLine = QLatin1Char('[') + section + QLatin1Char(']');
    QStringList kept;
    if (QFileInfo::exists(path)) {
        // Closed before the new file takes its place: Windows renames over
        // no open file.
        QFile old(path);
        const auto failure = [&]() {
            return TolvaneError(
                QStringLiteral("%1 cannot be kept in %2: %3").arg(what, path, old.errorString()));
        };
        if (!old.open(QIODevice::ReadOnly | QIODevice::Text))
            throw failure();
        bool inSection = false;
        while (!old.atEnd()) {
            QString line = QString::fromUtf8(old.readLine());
            line.chop(line.endsWith(QLatin1Char('\n')) ? 1 : 0);
            if (isSectionLine(line.trimmed()))
                inSection = line.trimmed().compare(sectionLine, Qt::CaseInsensitive) == 0;
            if (!inSection)
                kept << line;
        }
        if (old.error() != QFileDevice::NoError)
            throw failure();
    }
    while (!kept.isEmpty() && kept.last().trimmed().isEmpty())
        kept.removeLast();
    if (!lines.isEmpty()) {
        if (!kept.isEmpty())
            kept << QString();
        kept << sectionLine << lines;
    }
    // Lines end in \n on every system, as the settings reader takes them.
    replaceFile(path, (kept.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8(), what);
}
