// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/shortened.h"

// Cuts a text of over 24 UTF-16 units to its first 20, or 19 where a surrogate pair would split.
QString shortened(const QString &text)
{
    constexpr qsizetype shown = 20;
    if (text.size() <= shown + 4)
        return text;
    QString start = text.left(shown);
    if (start.back().isHighSurrogate())
        start.chop(1);
    return start + QChar(0x2026);
}
