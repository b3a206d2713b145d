// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// libFuzzer target for the word reader: whatever arrives, and however it is
// cut into reads, the reader finds exactly the words that a plain reading of
// the whole stream finds, and never holds more than an unfinished word.
#include "receiver/core/WordReader.h"
#include "words/commandTable.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Outcome
{
    std::vector<std::size_t> rows;
    std::uint64_t skipped = 0;
    bool open = true;
};

// The same rules written the other way round: digits read as a number.
Outcome plainReading(std::string_view bytes)
{
    Outcome outcome;
    std::size_t run = 0;
    std::size_t i = 0;
    while (i < bytes.size()) {
        std::size_t number = 0, length = 0;
        if (bytes.substr(i, 7) == "command" && i + 7 < bytes.size()) {
            const char first = bytes[i + 7];
            if (first == '1' && i + 8 < bytes.size() && bytes[i + 8] >= '0' && bytes[i + 8] <= '2') {
                number = 10 + static_cast<std::size_t>(bytes[i + 8] - '0');
                length = 9;
            } else if (first >= '1' && first <= '9') {
                number = static_cast<std::size_t>(first - '0');
                length = 8;
            }
        } else if (i + 7 >= bytes.size()
                   && std::string_view("command").substr(0, bytes.size() - i) == bytes.substr(i)) {
            break; // an unfinished word at the end is dropped, not skipped
        }
        if (length > 0) {
            for (std::size_t row = 0; row < commandTable.size(); ++row)
                if (std::strtoul(commandTable[row].word + 7, nullptr, 10) == number)
                    outcome.rows.push_back(row);
            i += length;
            run = 0;
            continue;
        }
        ++i;
        ++outcome.skipped;
        if (++run >= WordReader::garbageLimit) {
            outcome.open = false;
            break;
        }
    }
    return outcome;
}

Outcome readInPieces(std::string_view bytes, std::uint32_t seed, bool releaseBetween)
{
    WordReader reader;
    Outcome outcome;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        seed = seed * 1103515245u + 12345u;
        const std::size_t length = std::min<std::size_t>(bytes.size() - pos, 1 + (seed >> 16) % 12);
        outcome.open = reader.read(bytes.substr(pos, length), outcome.rows) && outcome.open;
        if (releaseBetween && (seed & 0x100))
            reader.release(outcome.rows);
        pos += length;
    }
    reader.release(outcome.rows);
    outcome.skipped = reader.skippedBytes();
    return outcome;
}

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    const Outcome expected = plainReading(bytes);

    WordReader whole;
    Outcome once;
    once.open = whole.read(bytes, once.rows);
    check(!whole.holding() || once.open);
    whole.release(once.rows);
    once.skipped = whole.skippedBytes();
    check(once.rows == expected.rows && once.open == expected.open);
    if (expected.open)
        check(once.skipped == expected.skipped);

    const std::uint32_t seed = size > 0 ? data[0] : 0;
    const Outcome pieces = readInPieces(bytes, seed, false);
    check(pieces.rows == expected.rows && pieces.open == expected.open);

    // A wait that ends between reads may split command1 from a following
    // digit; the words still come from the table, and no byte counts twice.
    const Outcome waited = readInPieces(bytes, seed, true);
    std::size_t wordBytes = 0;
    for (const std::size_t row : waited.rows) {
        check(row < commandTable.size());
        wordBytes += std::strlen(commandTable[row].word);
    }
    check(wordBytes + waited.skipped <= size);
    if (waited.open)
        check(size - wordBytes - waited.skipped <= 8);
    return 0;
}
