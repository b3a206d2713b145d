// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "receiver/core/replaceFile.h"

#include "platform/TolvaneError.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

void replaceFile(const QString &path, const QByteArray &bytes, const QString &what, bool ownerOnly)
{
    const auto failure = [&](const QString &why) {
        return TolvaneError(QStringLiteral("%1 cannot be kept in %2: %3").arg(what, path, why));
    };
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        throw failure(QStringLiteral("the folder %1 cannot be made").arg(folder));
    QSaveFile file(path);
    // Unbuffered: a buffered write fails only at commit(), which does not
    // say so, and the short file would take the old one's place.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw failure(file.errorString());
    if (ownerOnly)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // A short write is no error yet; the next one says why.
    for (qint64 done = 0; done < bytes.size();) {
        const qint64 written = file.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0) {
            const QString why = file.errorString();
            file.cancelWriting();
            throw failure(why);
        }
        done += written;
    }
    if (!file.commit())
        throw failure(file.errorString());
}
