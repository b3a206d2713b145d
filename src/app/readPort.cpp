// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/readPort.h"

#include "platform/TolvaneError.h"
#include "platform/shortened.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n';
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// The leading number in scientific form: its significant digits, and the
// power of ten that the first of them stands for.
struct LeadingNumber
{
    bool negative = false;
    std::string digits;
    long long firstDigitPower = 0;
};

// Far beyond both ends of the 32-bit range and far inside a long long: every
// exponent past it gives the same answer, and sums with it cannot overflow.
constexpr long long powerLimit = 1'000'000'000'000'000LL;

LeadingNumber scanLeadingNumber(const QString &text)
{
    QString chars;
    chars.reserve(text.size());
    for (QChar c : text) {
        if (!isBlank(c))
            chars.append(c);
    }

    LeadingNumber number;
    qsizetype at = 0;
    const auto peek = [&](qsizetype offset = 0) {
        return at + offset < chars.size() ? chars.at(at + offset) : QChar();
    };
    if (peek() == u'+' || peek() == u'-')
        number.negative = chars.at(at++) == u'-';

    // Counted exactly: a text has far fewer characters than a long long holds.
    long long power = -1;
    bool sawDigit = false;
    const auto takeDigit = [&](bool beforePoint) {
        const char digit = char(chars.at(at++).unicode());
        sawDigit = true;
        if (number.digits.empty() && digit == '0') {
            if (!beforePoint)
                --power;
            return;
        }
        if (beforePoint)
            ++power;
        number.digits.push_back(digit);
    };
    while (isDigit(peek()))
        takeDigit(true);
    if (peek() == u'.') {
        ++at;
        while (isDigit(peek()))
            takeDigit(false);
    }
    if (!sawDigit || number.digits.empty())
        return LeadingNumber{};
    // Zeros at the end change nothing but the length of what is converted.
    number.digits.erase(number.digits.find_last_not_of('0') + 1);

    const QChar e = peek().toLower();
    if (e == u'e' || e == u'd') {
        qsizetype after = 1;
        bool exponentNegative = false;
        if (peek(after) == u'+' || peek(after) == u'-')
            exponentNegative = peek(after++) == u'-';
        if (isDigit(peek(after))) {
            at += after;
            long long exponent = 0;
            while (isDigit(peek()))
                exponent = std::min(powerLimit, exponent * 10 + (chars.at(at++).unicode() - u'0'));
            power += exponentNegative ? -exponent : exponent;
        }
    }
    number.firstDigitPower = power;
    return number;
}

double roundHalfToEven(double value)
{
    const double below = std::floor(value);
    const double fraction = value - below;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(below, 2.0) != 0.0))
        return below + 1.0;
    return below;
}

[[noreturn]] void overflow(const QString &text)
{
    throw TolvaneError(
        QStringLiteral("Overflow: the port \"%1\" is far too large a number.").arg(shortened(text)));
}

} // namespace

qint32 readPort(const QString &text)
{
    const LeadingNumber number = scanLeadingNumber(text);
    if (number.digits.empty())
        return 0;
    // Below a tenth it rounds to 0; from ten digits on it cannot fit.
    if (number.firstDigitPower < -1)
        return 0;
    if (number.firstDigitPower > 9)
        overflow(text);

    const std::string scientific = "0." + number.digits + 'e' + std::to_string(number.firstDigitPower + 1);
    double magnitude = 0.0;
    std::from_chars(scientific.data(), scientific.data() + scientific.size(), magnitude);
    const double rounded = roundHalfToEven(number.negative ? -magnitude : magnitude);
    if (rounded < -2147483648.0 || rounded > 2147483647.0)
        overflow(text);
    return static_cast<qint32>(rounded);
}
