// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QFont>
#include <QStringList>

// Sans-serif faces in the order they are looked for where a window's face is
// missing: the windows' own face and its heir on Windows, then the commonest ones.
inline const QStringList sansSerifFamilies{
    QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
    QStringLiteral("Tahoma"),        QStringLiteral("Segoe UI"),
    QStringLiteral("Arial"),         QStringLiteral("DejaVu Sans"),
};

// The first of the families that this system has, else whatever face it
// draws for a sans-serif request. Never a serif face chosen by default.
QString sansSerifFamily(const QStringList &families = sansSerifFamilies);

// Whether the system draws the font's own face rather than a substitute.
bool hasOwnFace(const QFont &font);

// The windows' default font: the toolkit's dialog font, in a sans-serif face
// of the system where its own face is missing (Wine without the face that
// it names draws it in a serif one). Call it once, after QApplication.
void useSansSerifDefaultFont();

// The family that stands for the windows' own face:
// "MS Sans Serif" where the system has it, else the default font's face.
QString findWindowsFamily();

// findWindowsFamily(), found once a run: asking for a missing face by name
// sends the toolkit through its search for a substitute at every new size
// and weight.
inline QString windowsFamily()
{
    static const QString family = findWindowsFamily();
    return family;
}

inline QFont windowsFont(qreal pointSize, QFont::Weight weight = QFont::Normal)
{
    QFont font(windowsFamily());
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(pointSize);
    font.setWeight(weight);
    return font;
}
