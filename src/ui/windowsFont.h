// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/qt/sansSerifDefaultFont.h"

#include <QFont>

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
