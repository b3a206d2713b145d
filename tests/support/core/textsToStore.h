// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QtTest>

// The rows of a "text" column that every settings store must give back
// exactly as it was given: what its own format would take for syntax.
inline void addTextsThatMustRoundTrip()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("blanks around") << QStringLiteral("  192.168.0.7 \t");
    QTest::newRow("ini syntax") << QStringLiteral("a=b; c # d [e]");
    QTest::newRow("quotes and backslashes") << QStringLiteral("\"C:\\slides\\\" '\\\\x'");
    QTest::newRow("line ends") << QStringLiteral("one\ntwo\r\nthree\r");
    QTest::newRow("commas") << QStringLiteral("1,2, 3");
    QTest::newRow("looks like a variant") << QStringLiteral("@Variant(\\0\\0\\0\\x7f)");
    QTest::newRow("non-ASCII letters") << QStringLiteral("Ærø-präsentation 東京 😀");
    QTest::newRow("empty") << QStringLiteral("");
    QTest::newRow("very long") << QString(200000, u'7');
}
