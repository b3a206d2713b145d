// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "receiver/core/LogClock.h"

#include <QDateTime>

namespace {

// "2026-05-02 10:00:00.123" and the two blanks after it.
constexpr qsizetype stampSize = 23;
const QLatin1String gap("  ");

} // namespace

void LogClock::learnSecond(qint64 of)
{
    second = of;
    // Local time with its changes (summer time, a new zone) at each second.
    upToSecond = QDateTime::fromSecsSinceEpoch(of).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss."));
}

QString LogClock::line(const QString &peer, const QString &text)
{
    const qint64 ms = QDateTime::currentMSecsSinceEpoch();
    const qint64 of = ms >= 0 ? ms / 1000 : (ms - 999) / 1000;
    if (of != second)
        learnSecond(of);
    const int milli = int(ms - of * 1000);
    const char digits[3] = {char('0' + milli / 100), char('0' + milli / 10 % 10), char('0' + milli % 10)};
    QString line;
    line.reserve(stampSize + 2 * gap.size() + peer.size() + text.size());
    line.append(upToSecond);
    line.append(QLatin1String(digits, 3));
    line.append(gap);
    line.append(peer);
    line.append(gap);
    line.append(text);
    return line;
}
