// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "receiver/web/HttpRequest.h"

namespace {

bool isTokenChar(char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    return QByteArray("!#$%&'*+-.^_`|~").contains(c);
}

bool isToken(const QByteArray &text)
{
    if (text.isEmpty())
        return false;
    for (const char c : text)
        if (!isTokenChar(c))
            return false;
    return true;
}

// Visible ASCII, spaces and tabs: no control character, nothing past 0x7e.
bool isFieldValue(const QByteArray &text)
{
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u != '\t' && (u < 0x20 || u > 0x7e))
            return false;
    }
    return true;
}

// Only blanks and tabs surround a value; QByteArray::trimmed() would also
// take a vertical tab or a form feed away, which no header may hold.
QByteArray withoutBlanks(const QByteArray &text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && (text.at(from) == ' ' || text.at(from) == '\t'))
        ++from;
    while (to > from && (text.at(to - 1) == ' ' || text.at(to - 1) == '\t'))
        --to;
    return text.mid(from, to - from);
}

// The headers whose second copy could make two readers of the same request
// see different things.
bool mustBeSingle(const QByteArray &lowerName)
{
    static const QList<QByteArray> single{"host",
                                          "origin",
                                          "upgrade",
                                          "connection",
                                          "sec-websocket-key",
                                          "sec-websocket-version",
                                          "content-length",
                                          "transfer-encoding"};
    return single.contains(lowerName);
}

} // namespace

qsizetype HttpRequest::headEnd(const QByteArray &received)
{
    const qsizetype at = received.indexOf("\r\n\r\n");
    return at < 0 ? -1 : at + 4;
}

HttpRequest::HttpRequest(const QByteArray &head)
{
    if (head.size() > maxHeadBytes) {
        failure = 431;
        return;
    }
    if (!head.endsWith("\r\n\r\n")) {
        failure = 400;
        return;
    }
    const QList<QByteArray> lines = head.left(head.size() - 4).split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        QByteArray line = lines.at(i);
        // Every line ends in CR LF; a bare LF is refused.
        if (i + 1 < lines.size()) {
            if (!line.endsWith('\r')) {
                failure = 400;
                return;
            }
            line.chop(1);
        }
        if (line.contains('\r')) {
            failure = 400;
            return;
        }
        if (i == 0 ? !readRequestLine(line) : !readHeader(line)) {
            if (failure == 0)
                failure = 400;
            return;
        }
    }
    if (header("host").isEmpty())
        failure = 400;
    else if (verb != "GET")
        failure = 405;
}

bool HttpRequest::readRequestLine(const QByteArray &line)
{
    const QList<QByteArray> parts = line.split(' ');
    if (parts.size() != 3 || !isToken(parts.at(0)))
        return false;
    if (parts.at(2) != "HTTP/1.1" && parts.at(2) != "HTTP/1.0")
        return false;
    const QByteArray &whole = parts.at(1);
    if (whole.size() > maxTargetBytes) {
        failure = 414;
        return false;
    }
    if (!whole.startsWith('/') || whole.startsWith("//") || !isFieldValue(whole) || whole.contains('\t'))
        return false;
    verb = parts.at(0);
    const qsizetype query = whole.indexOf('?');
    target = query < 0 ? whole : whole.left(query);
    return !target.contains('#');
}

bool HttpRequest::readHeader(const QByteArray &line)
{
    if (headers.size() >= maxHeaders) {
        failure = 431;
        return false;
    }
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0)
        return false;
    // No space before the colon, no line folded onto the one before.
    const QByteArray name = line.left(colon).toLower();
    if (!isToken(name))
        return false;
    const QByteArray value = withoutBlanks(line.mid(colon + 1));
    if (!isFieldValue(value))
        return false;
    if (mustBeSingle(name) && hasHeader(name))
        return false;
    // A body has no place in a GET here; refusing these keeps a request from
    // being read two ways.
    if (name == "content-length" ? value != "0" : name == "transfer-encoding")
        return false;
    headers.append({name, value});
    return true;
}

QByteArray HttpRequest::header(const QByteArray &lowerName) const
{
    for (const auto &entry : headers)
        if (entry.first == lowerName)
            return entry.second;
    return QByteArray();
}

bool HttpRequest::hasHeader(const QByteArray &lowerName) const
{
    for (const auto &entry : headers)
        if (entry.first == lowerName)
            return true;
    return false;
}

bool HttpRequest::headerHasToken(const QByteArray &lowerName, const QByteArray &lowerToken) const
{
    for (const auto &entry : headers) {
        if (entry.first != lowerName)
            continue;
        for (const QByteArray &part : entry.second.split(','))
            if (withoutBlanks(part).toLower() == lowerToken)
                return true;
    }
    return false;
}
