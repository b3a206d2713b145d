// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// libFuzzer target for the port reading: every text reads to exactly what a
// plain reading of the same rules gives, the value or the overflow.
//
// The input's bytes are the text, as Latin-1 characters. An input that
// starts with the byte 0xff also gives a second text, made from the bytes
// after it with each "\xff k c" standing for the character c repeated
// k * 1024 times, so that short inputs reach the texts of a hundred thousand
// digits and more that the mutations alone would take long to grow. Those
// cost a thousand short ones each: only one in 64 such inputs, chosen by a hash of
// its bytes so that each input always gives the same run, makes it, and the
// corpus does not fill with them.
#include "app/readPort.h"
#include "platform/TolvaneError.h"

#include <QString>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <optional>
#include <string>

namespace {

bool isBlank(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\n';
}

bool isDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

// nullopt stands for the overflow. Not traced for coverage: what guides the
// fuzzer is the program's reading, and the traces would slow long texts.
__attribute__((no_sanitize("coverage"))) std::optional<std::int32_t> plainReading(const std::string &typed)
{
    std::string text;
    for (unsigned char c : typed) {
        if (!isBlank(c))
            text.push_back(char(c));
    }
    const auto at = [&](std::size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0; };

    // The decimal text of the leading number, in the form strtod reads.
    std::string number;
    std::size_t i = 0;
    if (at(i) == '+' || at(i) == '-')
        number.push_back(text[i++]);
    std::size_t digits = 0;
    while (isDigit(at(i))) {
        number.push_back(text[i++]);
        ++digits;
    }
    if (at(i) == '.') {
        number.push_back(text[i++]);
        while (isDigit(at(i))) {
            number.push_back(text[i++]);
            ++digits;
        }
    }
    if (digits == 0)
        return 0;
    const unsigned char letter = at(i);
    if (letter == 'e' || letter == 'E' || letter == 'd' || letter == 'D') {
        std::size_t j = i + 1;
        std::string exponent = "e";
        if (at(j) == '+' || at(j) == '-')
            exponent.push_back(text[j++]);
        if (isDigit(at(j))) {
            while (isDigit(at(j)))
                exponent.push_back(text[j++]);
            number += exponent;
        }
    }

    // glibc's strtod is exact for any length and saturates any exponent.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    char *end = nullptr;
    const double value = strtod_l(number.c_str(), &end, cLocale);
    if (end != number.c_str() + number.size()) {
        std::fprintf(stderr, "the reference misread its own decimal text\n");
        std::abort();
    }
    // The default rounding mode: to nearest, exact halves to even.
    const double rounded = std::nearbyint(value);
    if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0))
        return std::nullopt;
    return static_cast<std::int32_t>(rounded);
}

std::optional<std::int32_t> programReading(const std::string &text)
{
    try {
        return readPort(QString::fromLatin1(text.data(), qsizetype(text.size())));
    } catch (const TolvaneError &) {
        return std::nullopt;
    }
}

void check(const std::string &text)
{
    const std::optional<std::int32_t> expected = plainReading(text);
    const std::optional<std::int32_t> read = programReading(text);
    if (expected == read)
        return;
    const auto shown = [](const std::optional<std::int32_t> &port) {
        return port ? std::to_string(*port) : std::string("overflow");
    };
    std::fprintf(stderr, "text of %zu characters \"%.200s\": expected %s, read %s\n", text.size(),
                 text.c_str(), shown(expected).c_str(), shown(read).c_str());
    std::abort();
}

// After a leading 0xff, each "\xff k c" becomes c repeated k * 1024 times.
__attribute__((no_sanitize("coverage"))) std::optional<std::string> expanded(const std::uint8_t *data,
                                                                             std::size_t size)
{
    constexpr std::size_t mostCharacters = 256 * 1024;
    if (size == 0 || data[0] != 0xff)
        return std::nullopt;
    std::uint32_t hash = 2166136261u;
    for (std::size_t i = 0; i < size; ++i)
        hash = (hash ^ data[i]) * 16777619u;
    if (hash >> 26 != 0)
        return std::nullopt;
    std::string text;
    bool expandedAny = false;
    for (std::size_t i = 1; i < size; ++i) {
        if (data[i] == 0xff && i + 2 < size) {
            const std::size_t count = std::size_t(data[i + 1]) * 1024;
            if (text.size() + count > mostCharacters)
                break;
            text.append(count, char(data[i + 2]));
            i += 2;
            expandedAny = true;
        } else {
            text.push_back(char(data[i]));
        }
    }
    if (!expandedAny)
        return std::nullopt;
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    check(std::string(reinterpret_cast<const char *>(data), size));
    if (const std::optional<std::string> longText = expanded(data, size))
        check(*longText);
    return 0;
}
