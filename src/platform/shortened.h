// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

// A typed text as a message repeats it: whole when short, else its start and
// an ellipsis. Enough to recognise what was typed; a box that repeats pages
// of it grows too large to be shown at all.
inline QString shortened(const QString &text)
{
    constexpr qsizetype shown = 20;
    if (text.size() <= shown + 4)
        return text;
    QString start = text.left(shown);
    if (start.back().isHighSurrogate())
        start.chop(1);
    return start + QChar(0x2026);
}
