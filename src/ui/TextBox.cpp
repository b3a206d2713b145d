// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/TextBox.h"

#include <QKeyEvent>

// A line edit that declines typed Alt characters before the base class can insert them.
TextBox::TextBox(QWidget *parent)
    : QLineEdit(parent)
{
}

void TextBox::keyPressEvent(QKeyEvent *event)
{
    const Qt::KeyboardModifiers held = event->modifiers();
    if (held.testFlag(Qt::AltModifier) && !held.testFlag(Qt::ControlModifier) && !event->text().isEmpty()) {
        // Ignored, the key event goes on to the parent widget.
        event->ignore();
        return;
    }
    QLineEdit::keyPressEvent(event);
}
