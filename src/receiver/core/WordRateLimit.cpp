// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "receiver/core/WordRateLimit.h"

#include <algorithm>

// Meters words with a credit that starts full, refills as time passes up to the burst, and pays
// 1000 for each word made.
WordRateLimit::WordRateLimit(int perSecond, int burst)
    : rate(std::max(perSecond, 0))
    , burst(std::max(burst, 1))
    , credit(static_cast<std::int64_t>(this->burst) * 1000)
{
}

bool WordRateLimit::take(std::int64_t milliseconds)
{
    if (rate == 0)
        return true;
    // At 20 a second, 50 ms add 1000, one word; a time that has not advanced adds nothing.
    if (started && milliseconds > last)
        credit = std::min(credit + (milliseconds - last) * rate, static_cast<std::int64_t>(burst) * 1000);
    if (!started || milliseconds > last)
        last = milliseconds;
    started = true;
    if (credit >= 1000) {
        credit -= 1000;
        return true;
    }
    ++dropped;
    return false;
}

std::uint64_t WordRateLimit::takeDropped()
{
    const std::uint64_t count = dropped;
    dropped = 0;
    return count;
}
