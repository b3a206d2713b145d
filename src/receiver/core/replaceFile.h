// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QString>

// Puts bytes in the place of the file at path, all of them or none: the old
// file stays whole until the new one is written out in full beside it, so
// that a full disk or a file size limit costs the change and never the
// file. Makes the folders on the way (a new account has no ~/.config yet).
// Throws TolvaneError "WHAT cannot be kept in PATH: WHY" when it cannot.
// ownerOnly keeps a secret from other users from its first byte on.
void replaceFile(const QString &path, const QByteArray &bytes, const QString &what, bool ownerOnly = false);
