// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "receiver/core/LogClock.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QTimer>
#include <functional>

// The receiver's log lines, with a bound: of lines of one kind (the same
// text but for its numbers, from whichever peer) the first few of each
// second are written, and the rest are counted and said once a second, so
// that a storm of connections or guesses cannot fill the disk.
class LogSummary : public QObject
{
    Q_OBJECT

  public:
    static constexpr int linesPerKind = 10;
    static constexpr int maxKinds = 256;

    using Write = std::function<void(const QString &line)>;

    explicit LogSummary(Write write, QObject *parent = nullptr);
    ~LogSummary() override;

    // "2026-05-02 10:00:00.123  192.0.2.5:50432  connected"
    void line(const QString &peer, const QString &text);
    // The counts not yet said, now: at the end of the run.
    void flush();

  private:
    struct Kind
    {
        qint64 start = 0;
        int written = 0;
        quint64 held = 0;
        QString example;
    };

    void timer_timeout();
    void write(const QString &peer, const QString &text);
    void sayHeld(Kind &kind);

    Write out;
    LogClock stamps;
    QHash<QString, Kind> kinds;
    QString lastText;
    QString lastKind;
    QElapsedTimer clock;
    QTimer timer;
};
