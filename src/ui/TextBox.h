// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QLineEdit>

// A text box that Alt and a letter never types into: that is an access key,
// whether or not an enabled control answers to it. AltGr, which Windows
// reports as Ctrl+Alt, still types its characters.
class TextBox : public QLineEdit
{
    Q_OBJECT

  public:
    explicit TextBox(QWidget *parent = nullptr);

  protected:
    void keyPressEvent(QKeyEvent *event) override;
};
