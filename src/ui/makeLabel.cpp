// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/makeLabel.h"

#include <QLabel>
#include <algorithm>

QLabel *makeLabel(QWidget *parent, const QString &name, const QString &caption, Twips place, LabelWidth width)
{
    auto *label = new QLabel(caption, parent);
    label->setObjectName(name);
    QRect geometry = toPixels(place);
    // The design's width fits its caption in a smaller face than this
    // system's dialog font.
    if (width == LabelWidth::FitCaption)
        geometry.setWidth(std::max(geometry.width(), label->sizeHint().width()));
    label->setGeometry(geometry);
    return label;
}
