// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/qt/XdgLoginStart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <algorithm>
#include <stdexcept>

namespace {

// The quoting of the Exec key: a path with a blank or a sign in it is
// quoted, and within quotes ", `, $ and \ take a backslash.
QString execQuoted(const QString &program)
{
    static const QString plain =
        QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/._-+");
    // One character outside the list, such as a blank or an accented letter, is enough to have the
    // whole path quoted.
    if (std::all_of(program.begin(), program.end(), [](QChar c) { return plain.contains(c); }))
        return program;
    QString quoted;
    // A $ becomes \$ here and \\$ after the doubling below; a single backslash ends up as four.
    for (const QChar c : program) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    // The desktop entry's own escaping doubles every backslash once more.
    quoted.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

XdgLoginStart::XdgLoginStart(const QString &name, const QString &title, const QString &icon)
    : name(name)
    , title(title)
    , icon(icon)
{
}

QString XdgLoginStart::entryPath() const
{
    // The other methods all take the path from here, so they agree on which file is the entry.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/autostart/") + name + QStringLiteral(".desktop");
}

bool XdgLoginStart::isOn() const
{
    // The file's presence is the whole state: its contents are not read.
    return QFileInfo::exists(entryPath());
}

void XdgLoginStart::turnOn(const std::string &program)
{
    const QString path = entryPath();
    // QSaveFile creates no folders. A failure here is not checked, as open() then fails below.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Written to a temporary file and put in place by commit(), so a failed write leaves an
    // earlier entry as it was.
    QSaveFile file(path);
    // All three texts go in with one arg() call, so a "%2" within the title is not taken for a
    // placeholder.
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=%1\n"
                                        "Comment=Started at login, as ticked in its window\n"
                                        "Exec=%2\n"
                                        "Icon=%3\n"
                                        "Terminal=false\n")
                             .arg(title, execQuoted(QString::fromStdString(program)), icon);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text) || file.write(text.toUtf8()) < 0 || !file.commit())
        throw std::runtime_error(
            QStringLiteral("%1 cannot be written: %2").arg(path, file.errorString()).toStdString());
}

void XdgLoginStart::turnOff()
{
    QFile file(entryPath());
    // Turning off what is already off is no error; only a file that is there and cannot be removed
    // throws.
    if (file.exists() && !file.remove())
        throw std::runtime_error(QStringLiteral("%1 cannot be removed: %2")
                                     .arg(file.fileName(), file.errorString())
                                     .toStdString());
}
