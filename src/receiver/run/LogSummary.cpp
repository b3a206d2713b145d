// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "receiver/run/LogSummary.h"

namespace {

// Ports, counts and byte numbers differ from line to line of one kind.
QString kindOf(const QString &text)
{
    QString kind;
    kind.reserve(text.size());
    for (const QChar c : text)
        if (!c.isDigit())
            kind += c;
        else if (!kind.endsWith(QLatin1Char('#')))
            kind += QLatin1Char('#');
    return kind;
}

} // namespace

LogSummary::LogSummary(Write write, QObject *parent)
    : QObject(parent)
    , out(std::move(write))
{
    clock.start();
    timer.setInterval(1000);
    connect(&timer, &QTimer::timeout, this, &LogSummary::timer_timeout);
}

LogSummary::~LogSummary()
{
    flush();
}

void LogSummary::line(const QString &peer, const QString &text)
{
    const qint64 now = clock.elapsed();
    if (kinds.size() >= maxKinds) {
        timer_timeout();
        if (kinds.size() >= maxKinds)
            flush();
    }
    // A word's line comes again and again as it was: its kind is known.
    if (text != lastText || lastKind.isNull()) {
        lastText = text;
        lastKind = kindOf(text);
    }
    Kind &kind = kinds[lastKind];
    if (now - kind.start >= 1000) {
        sayHeld(kind);
        kind.start = now;
        kind.written = 0;
    }
    if (kind.written < linesPerKind) {
        ++kind.written;
        write(peer, text);
        return;
    }
    ++kind.held;
    kind.example = text;
    if (!timer.isActive())
        timer.start();
}

void LogSummary::flush()
{
    for (Kind &kind : kinds)
        sayHeld(kind);
    kinds.clear();
    timer.stop();
}

// Each second: what was held is said, and kinds that went quiet are forgotten.
void LogSummary::timer_timeout()
{
    const qint64 now = clock.elapsed();
    bool holding = false;
    for (auto it = kinds.begin(); it != kinds.end();) {
        if (now - it->start >= 1000) {
            sayHeld(*it);
            it = kinds.erase(it);
            continue;
        }
        holding = holding || it->held > 0;
        ++it;
    }
    if (!holding)
        timer.stop();
}

void LogSummary::sayHeld(Kind &kind)
{
    if (kind.held == 0)
        return;
    write(QStringLiteral("-"),
          QStringLiteral("%1 more lines like \"%2\" in that second").arg(kind.held).arg(kind.example));
    kind.held = 0;
}

void LogSummary::write(const QString &peer, const QString &text)
{
    out(stamps.line(peer, text));
}
