// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

// One row for each of the twelve command buttons of the main window.
struct CommandRow
{
    const char *control;
    const char *caption;
    // Exactly what goes on the connection: no separator, no terminator.
    const char *word;
    // The button's name without its access key: the title of its failure
    // box, and the name the receiver's settings, log and help use.
    const char *buttonName;
};

extern const std::array<CommandRow, 12> commandTable;

// The row of the button of that name, ignoring the case of ASCII letters.
std::optional<std::size_t> buttonRow(std::string_view name);
