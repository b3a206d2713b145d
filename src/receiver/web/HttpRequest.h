// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

// The head of one HTTP/1.x request, read strictly: the browser remote only
// ever needs a GET for its page and the WebSocket's upgrade, so anything
// unusual is refused rather than guessed at.
class HttpRequest
{
  public:
    // The most a head may take, request line and headers together.
    static constexpr int maxHeadBytes = 8192;
    static constexpr int maxHeaders = 64;
    static constexpr int maxTargetBytes = 256;

    // Where the head ends (after its empty line) in what has arrived so far,
    // or -1 while it has not ended.
    static qsizetype headEnd(const QByteArray &received);

    // Reads a whole head, empty line included. status() is 0 when it is
    // well formed, else the HTTP status to answer with.
    explicit HttpRequest(const QByteArray &head);

    int status() const { return failure; }
    const QByteArray &method() const { return verb; }
    // The path without its query, as sent: "/", "/remote.js".
    const QByteArray &path() const { return target; }
    // The value of a header by its lower-case name; empty when absent.
    QByteArray header(const QByteArray &lowerName) const;
    bool hasHeader(const QByteArray &lowerName) const;
    // Whether a comma-separated header such as Connection holds the token.
    bool headerHasToken(const QByteArray &lowerName, const QByteArray &lowerToken) const;

  private:
    bool readRequestLine(const QByteArray &line);
    bool readHeader(const QByteArray &line);

    int failure = 0;
    QByteArray verb;
    QByteArray target;
    QList<QPair<QByteArray, QByteArray>> headers;
};
