// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/windowsFont.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>

// Looks up the first listed family among the installed fonts, and otherwise names the face the
// application's font resolved to.
QString findWindowsFamily()
{
    const QString &ownFace = sansSerifFamilies.first();
    if (QFontDatabase::hasFamily(ownFace))
        return ownFace;
    return QFontInfo(QApplication::font()).family();
}
