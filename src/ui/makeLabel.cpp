// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/makeLabel.h"

#include <QLabel>
#include <algorithm>

namespace {
// The least room left between a label and the control after it.
constexpr int gapPixels = 4;
// Smaller than this, a caption is no longer read at a glance.
constexpr qreal smallestPointSize = 6.0;
} // namespace

QLabel *makeLabel(QWidget *parent, const QString &name, const QString &caption, Twips place,
                  int nextControlLeft)
{
    auto *label = new QLabel(caption, parent);
    label->setObjectName(name);
    QRect geometry = toPixels(place);
    if (nextControlLeft >= 0) {
        geometry.setWidth(
            std::min(geometry.width(), toPixels(nextControlLeft) - gapPixels - geometry.left()));
        QFont font = label->font();
        while (label->sizeHint().width() > geometry.width() && font.pointSizeF() > smallestPointSize) {
            font.setPointSizeF(std::max(smallestPointSize, font.pointSizeF() - 0.5));
            label->setFont(font);
        }
    }
    label->setGeometry(geometry);
    return label;
}
