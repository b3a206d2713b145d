// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QPointF>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class QScreen;

// The bright dot that a phone's finger moves over the slideshow. It is a
// window of its own above every other, full-screen slideshows included, that
// every click goes through and that never takes the focus, so the
// presentation program keeps its keys. A finger sends far more moves than a
// screen shows: the dot moves at most once a frame, to the latest of them.
class PointerDot : public QWidget
{
    Q_OBJECT

  public:
    // The shortest time between two moves of the window (a frame at 60 Hz).
    static constexpr int moveInterval = 16;
    // How long the dot stays once the finger has lifted.
    static constexpr int hideDelay = 600;

    PointerDot();

    // Shows the dot on that screen (the primary one when null) at a point
    // given as fractions of the screen's width and height from its top left
    // corner; the whole dot stays on the screen whatever the fractions.
    void pointAt(QScreen *screen, QPointF fraction);
    // The finger has lifted: the dot goes a moment later.
    void lift();

    // The square the dot takes on that screen for that point, in the
    // screens' pixels.
    static QRect placeFor(const QRect &screen, QPointF fraction);

  protected:
    void paintEvent(QPaintEvent *event) override;

  private:
    void moveTimer_timeout();
    void hideTimer_timeout();
    void place();

    QTimer moveTimer;
    QTimer hideTimer;
    QPointer<QScreen> target;
    QPointF pending;
    bool movePending = false;
};
