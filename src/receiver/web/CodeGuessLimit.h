// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QHash>
#include <QHostAddress>
#include <QString>

// How often the typed code may be guessed: from one address with a delay
// that doubles after each wrong code, and from all addresses together a few
// a minute. Nothing is renewed for a wrong code, so guessing keeps no one
// else from pairing with the QR code, and the owner's own typing waits at
// most a minute.
class CodeGuessLimit
{
  public:
    static constexpr qint64 firstDelayMilliseconds = 1000;
    static constexpr qint64 longestDelayMilliseconds = 60000;
    // All addresses together: a burst, then one more each few seconds.
    static constexpr int overallBurst = 10;
    static constexpr qint64 overallMillisecondsPerGuess = 6000;
    // Addresses remembered at once; the quietest is forgotten first.
    static constexpr int addressesKept = 1024;

    // Milliseconds before a code from there may be tried; 0 when it may now.
    qint64 waitFor(const QHostAddress &from, qint64 now) const;
    void wrong(const QHostAddress &from, qint64 now);
    void right(const QHostAddress &from);

  private:
    struct Address
    {
        int wrong = 0;
        qint64 next = 0;
    };
    qint64 overallNext(qint64 now) const;

    QHash<QString, Address> addresses;
    // The overall allowance as the time at which it was full, as in a
    // bucket that fills one guess each overallMillisecondsPerGuess.
    qint64 overallFullAt = 0;
};
