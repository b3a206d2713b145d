// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "receiver/window/PointerDot.h"

#include <QGuiApplication>
#include <QPainter>
#include <QRegion>
#include <QScreen>
#include <cmath>

namespace {
// About a fortieth of the screen's height: seen from the back of the room,
// small enough to point at one word.
int diameterFor(const QRect &screen)
{
    return qBound(16, screen.height() / 40, 64);
}

double within(double fraction)
{
    return std::isfinite(fraction) ? qBound(0.0, fraction, 1.0) : 0.5;
}
} // namespace

PointerDot::PointerDot()
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                           | Qt::X11BypassWindowManagerHint | Qt::WindowDoesNotAcceptFocus
                           | Qt::WindowTransparentForInput)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setWindowTitle(QStringLiteral("Tolvane pointer"));
    moveTimer.setSingleShot(true);
    moveTimer.setInterval(moveInterval);
    hideTimer.setSingleShot(true);
    hideTimer.setInterval(hideDelay);
    connect(&moveTimer, &QTimer::timeout, this, &PointerDot::moveTimer_timeout);
    connect(&hideTimer, &QTimer::timeout, this, &PointerDot::hideTimer_timeout);
}

QRect PointerDot::placeFor(const QRect &screen, QPointF fraction)
{
    const int diameter = diameterFor(screen);
    const int radius = diameter / 2;
    const int x = screen.left() + qRound(within(fraction.x()) * (screen.width() - 1));
    const int y = screen.top() + qRound(within(fraction.y()) * (screen.height() - 1));
    const int left = qBound(screen.left(), x - radius, screen.left() + screen.width() - diameter);
    const int top = qBound(screen.top(), y - radius, screen.top() + screen.height() - diameter);
    return {left, top, diameter, diameter};
}

void PointerDot::pointAt(QScreen *screen, QPointF fraction)
{
    hideTimer.stop();
    target = screen ? screen : QGuiApplication::primaryScreen();
    pending = fraction;
    if (moveTimer.isActive()) {
        movePending = true;
        return;
    }
    place();
    moveTimer.start();
}

void PointerDot::lift()
{
    hideTimer.start();
}

void PointerDot::moveTimer_timeout()
{
    if (!movePending)
        return;
    movePending = false;
    place();
    moveTimer.start();
}

void PointerDot::hideTimer_timeout()
{
    movePending = false;
    hide();
}

void PointerDot::place()
{
    if (!target)
        return;
    const QRect where = placeFor(target->geometry(), pending);
    if (where.size() != size()) {
        setFixedSize(where.size());
        // Round without a compositor's help: the mask cuts the square's corners.
        setMask(QRegion(rect(), QRegion::Ellipse));
    }
    move(where.topLeft());
    if (isHidden())
        show();
    // A slideshow that went full screen since the last move stands above us.
    raise();
}

void PointerDot::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // A white ring round the red, so the dot shows on a red slide too.
    painter.fillRect(rect(), Qt::white);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 32, 32));
    const int ring = qMax(2, width() / 8);
    painter.drawEllipse(rect().adjusted(ring, ring, -ring, -ring));
}
