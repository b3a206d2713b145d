// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ui/twips.h"

#include <QString>

class QLabel;
class QWidget;

// How a label meets a caption wider than its place in the design.
enum class LabelWidth {
    AsDesigned,
    FitCaption, // widened rather than cut off
};

QLabel *makeLabel(QWidget *parent, const QString &name, const QString &caption, Twips place,
                  LabelWidth width = LabelWidth::AsDesigned);
