// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// libFuzzer target for the browser remote's reading of a request head:
// whatever arrives, a head it takes is one that a plain reading of the same
// bytes finds well formed, line by line, with the single Host it answers.
#include "receiver/web/HttpRequest.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

bool printable(const std::string &text)
{
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u != '\t' && (u < 0x20 || u > 0x7e))
            return false;
    }
    return true;
}

// The rules again, on std::string: the lines, the request line's three
// parts, one colon'd header per line, exactly one Host.
bool plainlyWellFormed(const std::string &head, std::string &host)
{
    if (head.size() < 4 || head.compare(head.size() - 4, 4, "\r\n\r\n") != 0)
        return false;
    std::size_t at = 0;
    int hosts = 0;
    bool first = true;
    while (at < head.size() - 2) {
        const std::size_t end = head.find("\r\n", at);
        const std::string line = head.substr(at, end - at);
        at = end + 2;
        if (line.find('\r') != std::string::npos || line.find('\n') != std::string::npos || !printable(line))
            return false;
        if (first) {
            first = false;
            if (line.rfind("GET /", 0) != 0 || line.rfind("GET //", 0) == 0)
                return false;
            const std::size_t space = line.find(' ', 4);
            if (space == std::string::npos || line.find(' ', space + 1) != std::string::npos)
                return false;
            const std::string version = line.substr(space + 1);
            if (version != "HTTP/1.1" && version != "HTTP/1.0")
                return false;
            continue;
        }
        const std::size_t colon = line.find(':');
        if (colon == 0 || colon == std::string::npos || line[0] == ' ' || line[0] == '\t'
            || line[colon - 1] == ' ')
            return false;
        std::string name = line.substr(0, colon);
        for (char &c : name)
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
        if (name == "host") {
            ++hosts;
            std::string value = line.substr(colon + 1);
            const std::size_t from = value.find_first_not_of(" \t");
            const std::size_t to = value.find_last_not_of(" \t");
            host = from == std::string::npos ? std::string() : value.substr(from, to - from + 1);
        }
    }
    return hosts == 1 && !host.empty();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char *>(data), size);
    const HttpRequest request(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    if (request.status() != 0)
        return 0;
    std::string host;
    if (!plainlyWellFormed(bytes, host))
        std::abort();
    if (request.header("host").toStdString() != host || !request.path().startsWith('/'))
        std::abort();
    if (bytes.size() > static_cast<std::size_t>(HttpRequest::maxHeadBytes))
        std::abort();
    return 0;
}
