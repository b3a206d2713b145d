// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QBasicTimer>
#include <QPushButton>

class QShortcutEvent;

// A push button whose Click is raised at the moment of the press, before the
// button repaints: a mouse release inside it, Space released on it, or its
// access key. QPushButton itself repaints the released button synchronously
// before it emits clicked(), and its access key animates for 100 ms first;
// a remote control should not make the slideshow wait for either.
// Click is raised once per press, however soon it follows the last one, and
// never while the button is disabled; a key held down raises it once.
// An access key or press() raises Click first and shows the push after it;
// a modal box that Click opens shows the push while it is open.
class CommandButton : public QPushButton
{
    Q_OBJECT

  public:
    explicit CommandButton(const QString &caption, QWidget *parent = nullptr);

    // A press from elsewhere, such as a presenter's clicker: raises Click
    // and shows the push as the access key does, only while enabled.
    void press();

  signals:
    void Click();

  protected:
    bool event(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

  private:
    void toolkit_clicked();
    bool accessKeyPressed(const QShortcutEvent *shortcut);
    void showPush();

    // Set while QPushButton finishes a press whose Click we raised already,
    // so that its clicked() is not a second one.
    bool clickRaised = false;
    // Set from a press until its push shows: after Click, or inside it when
    // Click opens a modal box.
    bool pushOwed = false;
    // The access key's entry in the shortcut map, once told not to repeat.
    int quietShortcut = 0;
    // How long an access key leaves the button looking pushed in.
    QBasicTimer showPushed;
};
