// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QtGlobal>

// Reads the port as typed: blanks are skipped, the leading decimal number
// counts (the point is always the decimal separator), anything else reads as
// 0, and the number is rounded half to even. Throws TolvaneError when the
// result does not fit in a signed 32-bit number.
qint32 readPort(const QString &text);
