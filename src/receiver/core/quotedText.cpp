// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "receiver/core/quotedText.h"

QString quotedText(const QString &text, int limit)
{
    QString quoted(QLatin1Char('"'));
    const qsizetype shown = std::min<qsizetype>(text.size(), limit);
    for (qsizetype i = 0; i < shown; ++i) {
        const char16_t c = text.at(i).unicode();
        switch (c) {
        case u'\\':
            quoted += QStringLiteral("\\\\");
            break;
        case u'"':
            quoted += QStringLiteral("\\\"");
            break;
        case u'\n':
            quoted += QStringLiteral("\\n");
            break;
        case u'\r':
            quoted += QStringLiteral("\\r");
            break;
        case u'\t':
            quoted += QStringLiteral("\\t");
            break;
        default:
            // C0, DEL, C1, and the marks that turn text round or hide it.
            if (c < 0x20 || (c >= 0x7f && c < 0xa0) || (c >= 0x200b && c <= 0x200f)
                || (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069) || text.at(i).isSurrogate())
                quoted += QStringLiteral("\\u%1").arg(c, 4, 16, QLatin1Char('0'));
            else
                quoted += QChar(c);
        }
    }
    quoted += QLatin1Char('"');
    if (text.size() > shown)
        quoted += QStringLiteral("... (%1 characters in all)").arg(text.size());
    return quoted;
}
