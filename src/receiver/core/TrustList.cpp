// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "receiver/core/TrustList.h"

#include "platform/TolvaneError.h"
#include "receiver/core/AllowList.h"
#include "receiver/core/quotedText.h"
#include "receiver/core/readSettingsFile.h"
#include "receiver/core/replaceSection.h"

#include <QFileInfo>

namespace {

// Decides whether a remote may steer by looking its address up in four collections of text. The
// saved addresses come from the settings file and go back to it, while the given, once and refused
// ones live in memory only. Each change updates memory first and then, if the saved list is
// affected, writes the file, so a failed write does not undo the change.
const QString sectionName = QStringLiteral("Trusted");
const QString remotesKey = QStringLiteral("Remotes");

} // namespace

TrustList::TrustList(const QString &settingsPath)
    : path(settingsPath)
{
    if (!QFileInfo::exists(path))
        return;
    for (const SettingsLine &line : readSettingsFile(path)) {
        if (line.section.compare(sectionName, Qt::CaseInsensitive) != 0)
            continue;
        if (line.name.compare(remotesKey, Qt::CaseInsensitive) != 0)
            throw TolvaneError(QStringLiteral("%1 line %2: [%3] holds only %4=ADDRESS ADDRESS ..., not %5")
                                   .arg(path)
                                   .arg(line.number)
                                   .arg(sectionName, remotesKey, quotedText(line.name)));
        for (const QString &text : line.value.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QHostAddress address(text);
            if (address.isNull())
                throw TolvaneError(QStringLiteral("%1 line %2: [%3] %4: %5 is not an address")
                                       .arg(path)
                                       .arg(line.number)
                                       .arg(sectionName, remotesKey, quotedText(text)));
            if (!saved.contains(key(address)))
                saved << key(address);
        }
    }
}

// Lookups depend on this one form: an address stored or compared as other text would not match.
QString TrustList::key(const QHostAddress &address)
{
    return plainAddress(address).toString();
}

void TrustList::addGiven(const QHostAddress &address)
{
    if (!given.contains(key(address)))
        given << key(address);
}

TrustList::Verdict TrustList::verdict(const QHostAddress &address) const
{
    const QString text = key(address);
    // Trust is checked before refusal, so an address found in both counts as Trusted.
    if (saved.contains(text) || given.contains(text) || once.contains(text))
        return Verdict::Trusted;
    return refused.contains(text) ? Verdict::Refused : Verdict::Unknown;
}

QStringList TrustList::remotes() const
{
    // Given addresses come first, then saved ones not yet listed: given A, B and saved B, C make
    // A, B, C.
    QStringList all = given;
    for (const QString &text : saved)
        if (!all.contains(text))
            all << text;
    return all;
}

void TrustList::allowOnce(const QHostAddress &address)
{
    refused.remove(key(address));
    once.insert(key(address));
}

void TrustList::allowAlways(const QHostAddress &address)
{
    // Done before the early return, so that a yes also lifts the refusal of an address already
    // saved.
    refused.remove(key(address));
    if (saved.contains(key(address)))
        return;
    saved << key(address);
    try {
        save();
    } catch (const TolvaneError &error) {
        throw TolvaneError(QStringLiteral("%1 may steer only until the receiver stops: %2")
                               .arg(key(address), error.description()));
    }
}

void TrustList::remove(const QString &addressText)
{
    // The text is matched as it stands, so it must be in the form key() makes, as remotes()
    // returns it.
    given.removeAll(addressText);
    once.remove(addressText);
    // An address that was not saved needs no write.
    if (saved.removeAll(addressText) == 0)
        return;
    try {
        save();
    } catch (const TolvaneError &error) {
        throw TolvaneError(QStringLiteral("%1 is trusted again at the next start: %2")
                               .arg(addressText, error.description()));
    }
}

void TrustList::refuse(const QHostAddress &address)
{
    // Must go, since verdict() would find it there before it looks at refused.
    once.remove(key(address));
    refused.insert(key(address));
}

// Rewrites the [Trusted] section only: the user's lines and comments about
// the buttons stay as they were written, and a full disk leaves the old file
// as it was.
void TrustList::save() const
{
    if (path.isEmpty())
        return;
    QStringList lines;
    // With nothing saved, the section is replaced with no lines rather than an empty entry.
    if (!saved.isEmpty())
        lines << remotesKey + QLatin1Char('=') + saved.join(QLatin1Char(' '));
    replaceSection(path, sectionName, lines, QStringLiteral("the trusted remotes"));
}
