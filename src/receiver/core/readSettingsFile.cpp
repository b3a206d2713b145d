// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "receiver/core/readSettingsFile.h"

#include "platform/TolvaneError.h"
#include "receiver/core/quotedText.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringList>

namespace {

// A settings file is a few dozen lines; anything this large is not one.
constexpr qint64 largestFile = qint64(1024) * 1024;

} // namespace

std::vector<SettingsLine> readSettingsFile(const QString &path)
{
    const QFileInfo info(path);
    // isFile() follows a link: a link to a regular file is fine.
    if (!info.isFile())
        throw TolvaneError(QStringLiteral("%1 is not a regular file (a pipe, a device or a folder); the "
                                          "settings must be a plain text file")
                               .arg(path));
    if (info.size() > largestFile)
        throw TolvaneError(QStringLiteral("%1 is larger than %2 bytes, which no settings file is")
                               .arg(path)
                               .arg(largestFile));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw TolvaneError(QStringLiteral("%1 cannot be read: %2").arg(path, file.errorString()));
    const QByteArray bytes = file.read(largestFile + 1);
    if (bytes.size() > largestFile)
        throw TolvaneError(QStringLiteral("%1 is larger than %2 bytes, which no settings file is")
                               .arg(path)
                               .arg(largestFile));

    std::vector<SettingsLine> lines;
    QString section;
    QHash<QString, int> seen; // "section/name" in lower case: its line
    // An editor on Windows may begin the file with a byte-order mark.
    const QByteArray bom("\xef\xbb\xbf");
    const QStringList texts =
        QString::fromUtf8(bytes.startsWith(bom) ? bytes.mid(bom.size()) : bytes).split(QLatin1Char('\n'));
    for (int i = 0; i < texts.size(); ++i) {
        const int number = i + 1;
        const QString text = texts.at(i).trimmed();
        if (text.isEmpty() || text.startsWith(QLatin1Char(';')) || text.startsWith(QLatin1Char('#')))
            continue;
        if (text.startsWith(QLatin1Char('[')) && text.endsWith(QLatin1Char(']'))) {
            section = text.mid(1, text.size() - 2).trimmed();
            continue;
        }
        const qsizetype equals = text.indexOf(QLatin1Char('='));
        if (equals < 0)
            throw TolvaneError(QStringLiteral("%1 line %2: %3 has no \"=\": write a button and what it does, "
                                              "as Forward=PgDown, or Forward= for nothing")
                                   .arg(path, QString::number(number), quotedText(text)));
        SettingsLine line{number, section, text.left(equals).trimmed(), text.mid(equals + 1).trimmed()};
        const QString key = (section + QLatin1Char('/') + line.name).toCaseFolded();
        if (const auto first = seen.constFind(key); first != seen.constEnd())
            throw TolvaneError(QStringLiteral("%1 line %2: %3 is given again (first on line %4); say it once")
                                   .arg(path, QString::number(number), quotedText(line.name),
                                        QString::number(first.value())));
        seen.insert(key, number);
        lines.push_back(std::move(line));
    }
    return lines;
}
