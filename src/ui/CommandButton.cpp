// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/CommandButton.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QShortcutEvent>
#include <QTimerEvent>

namespace {
// As long as QPushButton's own access-key animation.
constexpr int pushedMs = 100;
} // namespace

CommandButton::CommandButton(const QString &caption, QWidget *parent)
    : QPushButton(caption, parent)
{
    // Presses that reach the button some other way (click(), assistive
    // tools) still raise Click, once.
    connect(this, &QAbstractButton::clicked, this, &CommandButton::toolkit_clicked);
}

bool CommandButton::event(QEvent *event)
{
    if (event->type() == QEvent::Shortcut && accessKeyPressed(static_cast<const QShortcutEvent *>(event)))
        return true;
    // A box that the press opens, a refusal's: the push shows behind it.
    if (event->type() == QEvent::WindowBlocked && pushOwed)
        showPush();
    return QPushButton::event(event);
}

bool CommandButton::accessKeyPressed(const QShortcutEvent *shortcut)
{
    // A key shared with another control only moves the focus: the toolkit's.
    if (shortcut->isAmbiguous() || shortcut->key() != this->shortcut())
        return false;
    press();
    // A key held down repeats by itself: that is still the one press. Told
    // once, and after the word has left.
    if (shortcut->shortcutId() != quietShortcut) {
        quietShortcut = shortcut->shortcutId();
        setShortcutAutoRepeat(quietShortcut, false);
    }
    return true;
}

void CommandButton::press()
{
    if (!isEnabled())
        return;
    // The word leaves before anything is done for the look of the press.
    pushOwed = true;
    emit Click();
    if (pushOwed)
        showPush();
}

void CommandButton::showPush()
{
    pushOwed = false;
    // The pushed look is only a look: a press while it shows is a press too.
    setDown(true);
    showPushed.start(pushedMs, Qt::PreciseTimer, this);
}

void CommandButton::mouseReleaseEvent(QMouseEvent *event)
{
    // The test QPushButton makes before it clicks: a left button pressed in
    // the button and released inside it.
    const bool clicks = event->button() == Qt::LeftButton && isDown() && isEnabled()
                        && hitButton(event->position().toPoint());
    if (clicks)
        emit Click();
    clickRaised = clicks;
    QPushButton::mouseReleaseEvent(event);
    clickRaised = false;
}

void CommandButton::keyReleaseEvent(QKeyEvent *event)
{
    const bool clicks = event->key() == Qt::Key_Space && !event->isAutoRepeat() && isDown() && isEnabled();
    if (clicks)
        emit Click();
    clickRaised = clicks;
    QPushButton::keyReleaseEvent(event);
    clickRaised = false;
}

void CommandButton::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != showPushed.timerId()) {
        QPushButton::timerEvent(event);
        return;
    }
    showPushed.stop();
    setDown(false);
}

void CommandButton::toolkit_clicked()
{
    if (!clickRaised && isEnabled())
        emit Click();
}
