// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>

class QAbstractButton;
class QWidget;

// The ways a person presses, or only seems to press, a button: one table for
// every test of what a press does.
namespace Gestures {
Q_NAMESPACE

enum class Gesture {
    LeftClick,
    ReleasedOutside,
    RightClick,
    // The window under the button takes the press, and with it the release.
    PressedOutsideReleasedInside,
    DraggedOutAndBackIn,
    // Space on the button, which takes the focus first.
    Space,
    // Alt and the given key on the button's window.
    AccessKey,
    // click() from code.
    ClickSlot,
};
Q_ENUM_NS(Gesture)

void perform(Gesture gesture, QAbstractButton *button, Qt::Key accessKey = Qt::Key_unknown);

// Waits until every press has run its course: no button of the window is
// shown pushed in any more (an access key's push lasts a tenth of a second)
// and the event loop has nothing left to deliver. False if that never came.
bool pressesEnded(const QWidget *window);

} // namespace Gestures

using Gestures::Gesture;
