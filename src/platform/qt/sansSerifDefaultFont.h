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
// it names draws it in a serif one). Both programs call it once, after
// their QApplication.
void useSansSerifDefaultFont();
