#pragma once

#include <QFont>

// The face the windows were designed in, where the system has it; any
// sans-serif face of the same size serves elsewhere.
inline QFont designFont(qreal pointSize, QFont::Weight weight = QFont::Normal)
{
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(pointSize);
    font.setWeight(weight);
    return font;
}
