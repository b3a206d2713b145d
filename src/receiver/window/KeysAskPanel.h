// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

// The window's part about the desktop's question whether keys may be made
// (GNOME asks at every start): what the user is asked, and after a refusal
// a button that asks again.
class KeysAskPanel : public QWidget
{
    Q_OBJECT

  public:
    explicit KeysAskPanel(QWidget *parent = nullptr);

    // What the desktop asks, said before a refusal or after an answer.
    void showNotice(const QString &text);
    // The user said no: said plainly, with Ask again.
    void showRefused();
    // Asking now: the button waits.
    void showAsking();
    // The desktop answered other than no: only the notice stays.
    void showAnswered();

  signals:
    void askAgainRequested();

  private:
    void cmdAskAgain_Click();

    QLabel *lblNotice;
    QLabel *lblRefused;
    QPushButton *cmdAskAgain;
};
