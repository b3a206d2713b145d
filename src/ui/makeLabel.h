// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ui/twips.h"

#include <QString>

class QLabel;
class QWidget;

// A label in its place. With the left edge of the control that follows it
// on its row (in twips), it ends a few pixels before that control however
// the layout table placed it, and its caption is drawn smaller where this
// system's dialog font would not fit it there.
QLabel *makeLabel(QWidget *parent, const QString &name, const QString &caption, Twips place,
                  int nextControlLeft = -1);
