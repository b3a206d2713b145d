// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>

// The family that stands for the face the windows were designed in, found
// once a run. Where that face is missing, asking for it by name sends the
// toolkit through its search for a substitute at every new size and weight;
// the face the windows' default font resolved to serves instead, as any
// sans-serif face does.
inline QString designFamily()
{
    static const QString family = [] {
        const QString designed = QStringLiteral("MS Sans Serif");
        if (QFontDatabase::hasFamily(designed))
            return designed;
        return QFontInfo(QGuiApplication::font()).family();
    }();
    return family;
}

inline QFont designFont(qreal pointSize, QFont::Weight weight = QFont::Normal)
{
    QFont font(designFamily());
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(pointSize);
    font.setWeight(weight);
    return font;
}
