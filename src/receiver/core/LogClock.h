// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <limits>

// The log lines' time stamps in local time, "2026-05-02 10:00:00.123". The
// date and the time of day are worked out once a second, not for every
// line: a word's line then costs the clock and three digits.
class LogClock
{
  public:
    // "STAMP  PEER  TEXT" for now, in one text made once.
    QString line(const QString &peer, const QString &text);

  private:
    void learnSecond(qint64 second);

    qint64 second = std::numeric_limits<qint64>::min();
    // "2026-05-02 10:00:00." of that second.
    QString upToSecond;
};
