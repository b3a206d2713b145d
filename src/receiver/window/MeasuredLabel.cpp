// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "receiver/window/MeasuredLabel.h"

#include <QEvent>

// Keeps a label's size hints and heights until something they depend on changes. Each measuring
// override first calls check(), which takes a fresh snapshot of the label's settings and empties
// the caches when it differs from the last one; the override then answers from its cache, or asks
// QLabel once and stores the result. changeEvent() spoils the stored snapshot after changes that
// the comparison could miss.
MeasuredLabel::MeasuredLabel(QWidget *parent)
    : QLabel(parent)
{
}

MeasuredLabel::MeasuredLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
}

// A setting added to Inputs must also be compared here and filled in by inputs(), or a change to
// it leaves old measurements in use.
bool MeasuredLabel::Inputs::operator==(const Inputs &other) const
{
    return text == other.text && font == other.font && dpi == other.dpi && wordWrap == other.wordWrap
           && margin == other.margin && indent == other.indent && contentsMargins == other.contentsMargins
           && frameWidth == other.frameWidth && direction == other.direction && alignment == other.alignment
           && textFormat == other.textFormat && interaction == other.interaction;
}

MeasuredLabel::Inputs MeasuredLabel::inputs() const
{
    Inputs now;
    now.text = text();
    now.font = font();
    now.dpi = logicalDpiY();
    now.wordWrap = wordWrap();
    now.margin = margin();
    now.indent = indent();
    now.contentsMargins = contentsMargins();
    now.frameWidth = frameWidth();
    now.direction = layoutDirection();
    now.alignment = alignment();
    now.textFormat = textFormat();
    now.interaction = textInteractionFlags();
    return now;
}

void MeasuredLabel::check() const
{
    Inputs now = inputs();
    if (now == measured)
        return;
    measured = std::move(now);
    hint.reset();
    minimumHint.reset();
    heights.clear();
}

QSize MeasuredLabel::sizeHint() const
{
    check();
    if (!hint)
        hint = QLabel::sizeHint();
    return *hint;
}

QSize MeasuredLabel::minimumSizeHint() const
{
    check();
    if (!minimumHint)
        minimumHint = QLabel::minimumSizeHint();
    return *minimumHint;
}

int MeasuredLabel::heightForWidth(int width) const
{
    check();
    // Each width has its own entry: asked for 300, 200 and 300 again, the label lays its text out
    // twice, not three times.
    const auto known = heights.constFind(width);
    if (known != heights.constEnd())
        return *known;
    return heights.insert(width, QLabel::heightForWidth(width)).value();
}

// The style or the screen can change the measurements without changing
// any of the label's own settings.
void MeasuredLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::ApplicationFontChange:
        // A fresh Inputs has dpi 0, which no real screen reports, so the next check() cannot match
        // and drops the measurements.
        measured = Inputs();
        break;
    default:
        break;
    }
}
