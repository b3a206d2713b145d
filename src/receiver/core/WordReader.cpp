// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "receiver/core/WordReader.h"

#include "words/commandTable.h"

namespace {
constexpr std::size_t noRow = static_cast<std::size_t>(-1);
}

WordReader::Match WordReader::match(std::string_view rest)
{
    Match found{noRow, 0, false};
    for (std::size_t row = 0; row < commandTable.size(); ++row) {
        const std::string_view word = commandTable[row].word;
        if (rest.size() >= word.size()) {
            if (rest.compare(0, word.size(), word) == 0 && word.size() > found.completeLength) {
                found.completeRow = row;
                found.completeLength = word.size();
            }
        } else if (word.compare(0, rest.size(), rest) == 0) {
            found.longerPossible = true;
        }
    }
    return found;
}

bool WordReader::read(std::string_view bytes, std::vector<std::size_t> &rows)
{
    if (over)
        return false;
    std::string buffer;
    buffer.reserve(pending.size() + bytes.size());
    buffer.append(pending).append(bytes);
    const std::string_view all(buffer);

    std::size_t pos = 0;
    while (pos < all.size()) {
        const Match found = match(all.substr(pos));
        if (found.longerPossible)
            break; // the next read decides
        if (found.completeRow != noRow) {
            rows.push_back(found.completeRow);
            pos += found.completeLength;
            garbageRun = 0;
            continue;
        }
        // Every word starts with the same letters, so skipping one byte at a
        // time finds the next word's start without a second rule.
        ++pos;
        ++skipped;
        if (++garbageRun >= garbageLimit) {
            over = true;
            pending.clear();
            return false;
        }
    }
    pending.assign(all.substr(pos));
    return true;
}

bool WordReader::holding() const
{
    return !pending.empty() && match(pending).completeRow != noRow;
}

void WordReader::release(std::vector<std::size_t> &rows)
{
    if (over || pending.empty())
        return;
    const Match found = match(pending);
    if (found.completeRow == noRow)
        return;
    rows.push_back(found.completeRow);
    garbageRun = 0;
    // A held word is all of what was pending: anything after it would have
    // decided it already.
    pending.erase(0, found.completeLength);
}
