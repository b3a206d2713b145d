// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>

// How many words a second one remote may make, through either door: a
// person pressing as fast as they can makes a few, a short burst allowed; a
// program flooding the port makes no more than that. Plain C++: the time
// comes in from outside.
class WordRateLimit
{
  public:
    static constexpr int defaultPerSecond = 20;
    static constexpr int defaultBurst = 10;

    // perSecond 0: no limit.
    explicit WordRateLimit(int perSecond = defaultPerSecond, int burst = defaultBurst);

    // True when a word that arrives at this time may be made; false when it
    // must be dropped, which is counted.
    bool take(std::int64_t milliseconds);
    // The words dropped since the last call.
    std::uint64_t takeDropped();
    int perSecond() const { return rate; }

  private:
    int rate;
    int burst;
    // In thousandths of a word, so that whole milliseconds add up exactly.
    std::int64_t credit;
    std::int64_t last = 0;
    bool started = false;
    std::uint64_t dropped = 0;
};
