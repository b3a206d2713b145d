// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "receiver/web/CodeGuessLimit.h"

#include <algorithm>

namespace {

// Slows the guessing of the typed code by keeping, for each address, the time its next try is due,
// and for all together the time the allowance is full again. A caller asks waitFor(), which
// changes nothing, then reports the outcome to wrong() or right(), with times from one clock. An
// IPv4 address mapped into IPv6 shares the key of its plain form.
QString keyOf(const QHostAddress &address)
{
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    return isV4 ? QHostAddress(v4).toString() : address.toString();
}

} // namespace

// Ten wrong codes at time 0 move overallFullAt to 60000; less 9 * 6000 that leaves 6000 to wait,
// while after nine it is still 0.
qint64 CodeGuessLimit::overallNext(qint64 now) const
{
    // Empty when full lies a whole burst ahead.
    const qint64 emptyUntil = overallFullAt - (overallBurst - 1) * overallMillisecondsPerGuess;
    return std::max<qint64>(0, emptyUntil - now);
}

qint64 CodeGuessLimit::waitFor(const QHostAddress &from, qint64 now) const
{
    qint64 wait = overallNext(now);
    const auto found = addresses.constFind(keyOf(from));
    if (found != addresses.cend())
        wait = std::max(wait, found->next - now);
    return std::max<qint64>(0, wait);
}

void CodeGuessLimit::wrong(const QHostAddress &from, qint64 now)
{
    // Counted from now when the allowance is already full, so a long quiet time saves up no more
    // than one burst.
    overallFullAt = std::max(overallFullAt, now) + overallMillisecondsPerGuess;
    const QString key = keyOf(from);
    if (!addresses.contains(key) && addresses.size() >= addressesKept) {
        auto quietest = addresses.begin();
        for (auto it = addresses.begin(); it != addresses.end(); ++it)
            if (it->next < quietest->next)
                quietest = it;
        addresses.erase(quietest);
    }
    Address &address = addresses[key];
    ++address.wrong;
    // Wrong codes 1, 2 and 3 cost 1000, 2000 and 4000 ms; the seventh would cost 64000 and is cut
    // to 60000. The shift stops at 16 so that it cannot overflow.
    const qint64 delay = firstDelayMilliseconds << std::min(address.wrong - 1, 16);
    address.next = now + std::min(delay, longestDelayMilliseconds);
}

// Only this address's delay is forgotten; what it used of the overall allowance stays used.
void CodeGuessLimit::right(const QHostAddress &from)
{
    addresses.remove(keyOf(from));
}
