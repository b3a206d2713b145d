// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

// A text that someone else wrote, as a message may show it: in quotes,
// every control character and backslash escaped, and cut short after
// limit characters with the length said. A value of a hundred megabytes,
// an escape sequence or a NUL then cannot flood, drive or cut the terminal.
QString quotedText(const QString &text, int limit = 60);
