// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Finds the words of the command table in the bytes of one connection. Words
// come back to back with nothing between them and may be split anywhere, so
// an unfinished word is kept for the next read. Plain C++, so that it can be
// fuzzed on its own.
class WordReader
{
  public:
    // A connection that sends this many bytes in a row that form no word is
    // closed: a remote never does that.
    static constexpr std::size_t garbageLimit = 1024;

    // Reads the bytes and appends to rows the command table row of each word
    // that they complete, in order. Returns false once garbageLimit bytes in
    // a row have formed no word; from then on nothing more is read.
    bool read(std::string_view bytes, std::vector<std::size_t> &rows);

    // A complete word is held back because a longer one starts with it:
    // "command1" may still become "command10".
    bool holding() const;
    // Nothing more came in time, or the connection ended: the held word is
    // complete after all.
    void release(std::vector<std::size_t> &rows);

    // Bytes skipped so far because they formed no word.
    std::uint64_t skippedBytes() const { return skipped; }

  private:
    struct Match
    {
        std::size_t completeRow;
        std::size_t completeLength;
        bool longerPossible;
    };
    static Match match(std::string_view rest);
    enum class Step { Took, Skipped, Waits, Over };
    // Reads at pos of all: a word taken, a byte skipped, or nothing until
    // more comes.
    Step step(std::string_view all, std::size_t &pos, std::vector<std::size_t> &rows);

    // A proper beginning of some word, waiting for its next byte.
    std::string pending;
    // pending and the start of the next read, its room kept from read to read.
    std::string joined;
    std::size_t garbageRun = 0;
    std::uint64_t skipped = 0;
    bool over = false;
};
