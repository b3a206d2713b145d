// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "receiver/core/Receiver.h"

#include <QWidget>

class QLabel;
class QPushButton;

// "Let 192.168.1.23 steer the slideshow?" in a small window that stays on
// top and never takes the keyboard focus: the keys the receiver makes go to
// the window in front, and that must stay the slideshow. Its buttons take
// a click without taking the focus either.
class frmTrustPrompt : public QWidget
{
    Q_OBJECT

  public:
    frmTrustPrompt();

    void ask(const QString &address);
    QString address() const { return asked; }

  signals:
    void answered(const QString &address, TrustAnswer answer);
    // Closed with the window manager's close box, unanswered.
    void dismissed(const QString &address);

  protected:
    void closeEvent(QCloseEvent *event) override;

  private:
    void cmdAllowOnce_clicked();
    void cmdAlways_clicked();
    void cmdRefuse_clicked();
    void placeInCorner();

    QString asked;
    QLabel *lblQuestion;
    QPushButton *cmdAllowOnce;
    QPushButton *cmdAlways;
    QPushButton *cmdRefuse;
};
