// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/widgets/Gesture.h"

#include "support/core/runUntilIdle.h"
#include "support/core/spinUntil.h"

#include <QAbstractButton>
#include <QtTest>

namespace Gestures {

// Only AccessKey reads accessKey; the other gestures ignore it.
void perform(Gesture gesture, QAbstractButton *button, Qt::Key accessKey)
{
    const QPoint inside = button->rect().center();
    // In the button's own coordinates, 20 pixels past its right edge: a button of 190 by 40 gives
    // (210, 20).
    const QPoint outside(button->width() + 20, button->height() / 2);
    switch (gesture) {
    case Gesture::LeftClick:
        QTest::mouseClick(button, Qt::LeftButton, {}, inside);
        break;
    case Gesture::ReleasedOutside:
        QTest::mousePress(button, Qt::LeftButton, {}, inside);
        QTest::mouseRelease(button, Qt::LeftButton, {}, outside);
        break;
    case Gesture::RightClick:
        QTest::mouseClick(button, Qt::RightButton, {}, inside);
        break;
    case Gesture::PressedOutsideReleasedInside: {
        QWidget *under = button->parentWidget();
        // These points are in the parent's coordinates, as geometry() is. A button at (10, 60) of
        // 190 by 40 has its bottom right at (199, 99), so the press lands at (204, 104), clear of
        // it.
        QTest::mousePress(under, Qt::LeftButton, {}, button->geometry().bottomRight() + QPoint(5, 5));
        QTest::mouseRelease(under, Qt::LeftButton, {}, button->geometry().center());
        break;
    }
    case Gesture::DraggedOutAndBackIn:
        QTest::mousePress(button, Qt::LeftButton, {}, inside);
        QTest::mouseMove(button, outside);
        QTest::mouseMove(button, inside);
        QTest::mouseRelease(button, Qt::LeftButton, {}, inside);
        break;
    case Gesture::Space:
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Space);
        break;
    case Gesture::AccessKey:
        // Sent to the window, not to the button, so the shortcut decides which button is pressed:
        // another button's key presses that one.
        QTest::keyClick(button->window(), accessKey, Qt::AltModifier);
        break;
    case Gesture::ClickSlot:
        button->click();
        break;
    }
}

// The order matters: a push that ends can itself queue events, so the loop is drained after the
// last button is up. If the buttons never come up, the second wait is skipped.
bool pressesEnded(const QWidget *window)
{
    const auto noButtonDown = [window] {
        // Looked up anew on each check, so buttons made or deleted during the wait do no harm.
        const QList<QAbstractButton *> buttons = window->findChildren<QAbstractButton *>();
        return std::none_of(buttons.cbegin(), buttons.cend(),
                            [](const QAbstractButton *button) { return button->isDown(); });
    };
    // Not QTRY_VERIFY: its 50 ms steps would add half a push to every press.
    return spinUntil(noButtonDown) && runUntilIdle();
}

} // namespace Gestures
