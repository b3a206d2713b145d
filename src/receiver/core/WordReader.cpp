// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "receiver/core/WordReader.h"

#include "words/commandTable.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <tuple>

namespace {

constexpr std::size_t noRow = static_cast<std::size_t>(-1);

// The letters that every word begins with ("command"), and what follows
// them in each: a place that does not begin with them holds no word, and
// past them only a digit or two need comparing.
struct Words
{
    std::string_view shared;
    std::array<std::string_view, std::tuple_size_v<decltype(commandTable)>> endings;
    std::size_t longest = 0;
    // The rows whose ending may go on with each byte: those that begin with
    // it, and those with no ending at all.
    std::array<std::uint32_t, 256> rowsAfter{};
};
static_assert(std::tuple_size_v<decltype(commandTable)> <= 32, "a row is a bit of rowsAfter");

const Words &words()
{
    static const Words known = [] {
        Words w;
        w.shared = commandTable[0].word;
        for (const CommandRow &row : commandTable) {
            const std::string_view word = row.word;
            std::size_t same = 0;
            while (same < w.shared.size() && same < word.size() && w.shared[same] == word[same])
                ++same;
            w.shared = w.shared.substr(0, same);
            w.longest = std::max(w.longest, word.size());
        }
        for (std::size_t row = 0; row < commandTable.size(); ++row) {
            w.endings[row] = std::string_view(commandTable[row].word).substr(w.shared.size());
            const std::uint32_t bit = std::uint32_t(1) << row;
            if (w.endings[row].empty())
                for (std::uint32_t &rows : w.rowsAfter)
                    rows |= bit;
            else
                w.rowsAfter[static_cast<unsigned char>(w.endings[row].front())] |= bit;
        }
        return w;
    }();
    return known;
}

// Whether text begins with start, byte by byte: a word's few bytes cost
// less so than a call to compare them.
bool begins(std::string_view text, std::string_view start)
{
    if (text.size() < start.size())
        return false;
    for (std::size_t i = 0; i < start.size(); ++i)
        if (text[i] != start[i])
            return false;
    return true;
}

} // namespace

WordReader::Match WordReader::match(std::string_view rest)
{
    Match found{noRow, 0, false};
    const Words &known = words();
    if (rest.size() < known.shared.size()) {
        // Every word is longer than what is here; this may begin them all.
        found.longerPossible = begins(known.shared, rest);
        return found;
    }
    if (!begins(rest, known.shared))
        return found;
    const std::string_view tail = rest.substr(known.shared.size());
    const std::uint32_t candidates =
        tail.empty() ? ~std::uint32_t(0) : known.rowsAfter[static_cast<unsigned char>(tail.front())];
    for (std::size_t row = 0; row < known.endings.size(); ++row) {
        if (!(candidates >> row & 1u))
            continue;
        const std::string_view ending = known.endings[row];
        if (tail.size() >= ending.size()) {
            if (begins(tail, ending) && known.shared.size() + ending.size() > found.completeLength) {
                found.completeRow = row;
                found.completeLength = known.shared.size() + ending.size();
            }
        } else if (begins(ending, tail)) {
            found.longerPossible = true;
        }
    }
    return found;
}

WordReader::Step WordReader::step(std::string_view all, std::size_t &pos, std::vector<std::size_t> &rows)
{
    const Match found = match(all.substr(pos));
    if (found.longerPossible)
        return Step::Waits; // the next read decides
    if (found.completeRow != noRow) {
        rows.push_back(found.completeRow);
        pos += found.completeLength;
        garbageRun = 0;
        return Step::Took;
    }
    // Every word starts with the same letters, so skipping one byte at a
    // time finds the next word's start without a second rule.
    ++pos;
    ++skipped;
    if (++garbageRun >= garbageLimit) {
        over = true;
        pending.clear();
        return Step::Over;
    }
    return Step::Skipped;
}

bool WordReader::read(std::string_view bytes, std::vector<std::size_t> &rows)
{
    if (over)
        return false;
    std::size_t pos = 0;
    if (!pending.empty()) {
        // What the last read left, with no more of this one than decides it
        // (a word's length); the rest is read where it lies, not copied.
        joined.assign(pending).append(bytes.substr(0, words().longest));
        const std::string_view all(joined);
        const std::size_t left = pending.size();
        while (pos < left) {
            const Step done = step(all, pos, rows);
            if (done == Step::Over)
                return false;
            // Only when all of this read is in joined: a word's length more
            // always decides.
            if (done == Step::Waits) {
                pending.assign(all.substr(pos));
                return true;
            }
        }
        pos -= left;
    }
    while (pos < bytes.size()) {
        const Step done = step(bytes, pos, rows);
        if (done == Step::Over)
            return false;
        if (done == Step::Waits)
            break;
    }
    pending.assign(bytes.substr(pos));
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
