// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <array>

// One row for each of the twelve command buttons of the main window.
struct CommandRow
{
    const char *control;
    const char *caption;
    // Exactly what goes on the connection: no separator, no terminator.
    const char *word;
    const char *failureTitle;
};

extern const std::array<CommandRow, 12> commandTable;
