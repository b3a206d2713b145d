// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/qt/sansSerifDefaultFont.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>

QString sansSerifFamily(const QStringList &families)
{
    for (const QString &family : families) {
        if (QFontDatabase::hasFamily(family))
            return family;
    }
    // The name that fontconfig takes for its own choice; elsewhere the hint.
    QFont sans(QStringLiteral("sans-serif"));
    sans.setStyleHint(QFont::SansSerif);
    return QFontInfo(sans).family();
}

bool hasOwnFace(const QFont &font)
{
    return QFontInfo(font).family().compare(font.family(), Qt::CaseInsensitive) == 0
           && QFontDatabase::hasFamily(font.family());
}

void useSansSerifDefaultFont()
{
    QFont font = QGuiApplication::font();
    // A face of the list drawn for it is sans-serif already (fontconfig's
    // own choice for "Sans Serif"): looking further would only cost the
    // start a search through every family and a second font.
    if (hasOwnFace(font) || sansSerifFamilies.contains(QFontInfo(font).family(), Qt::CaseInsensitive))
        return;
    font.setFamily(sansSerifFamily());
    font.setStyleHint(QFont::SansSerif);
    QGuiApplication::setFont(font);
}
