// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "words/commandTable.h"

// Music On sends command8 and Music Off command7: the slideshow program
// numbers them that way round.
const std::array<CommandRow, 12> commandTable{{
    {"Command1", "&Forward", "command1", "Forward"},
    {"Command2", "&Back", "command2", "Back"},
    {"Command3", "&Start", "command3", "Start"},
    {"Command4", "Sto&p", "command4", "Stop"},
    {"Command5", "Slo&wer", "command5", "Slower"},
    {"Command6", "Fas&ter", "command6", "Faster"},
    {"Command7", "&Music On", "command8", "Music On"},
    {"Command8", "Music &Off", "command7", "Music Off"},
    {"Command9", "Minimi&ze", "command9", "Minimize"},
    {"Command10", "Ma&ximize", "command10", "Maximize"},
    {"Command11", "&Normal", "command11", "Normal"},
    {"Command12", "&Quit Slideshow", "command12", "Quit Slideshow"},
}};

namespace {

// Works on ASCII letters alone and ignores the locale; any other byte comes back unchanged.
char lowered(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool sameName(std::string_view a, std::string_view b)
{
    // Equal lengths are needed before the loop, which uses one index for both names.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lowered(a[i]) != lowered(b[i]))
            return false;
    return true;
}

} // namespace

// Only buttonName is compared, not the control or the caption. "music on" gives row 6, counted
// from 0, whose word is command8, while "Command7" matches no row and gives nullopt. A caller must
// therefore test the result before indexing the table with it.
std::optional<std::size_t> buttonRow(std::string_view name)
{
    for (std::size_t row = 0; row < commandTable.size(); ++row)
        if (sameName(name, commandTable[row].buttonName))
            return row;
    return std::nullopt;
}
