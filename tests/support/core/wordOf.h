// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "words/commandTable.h"

#include <QByteArray>
#include <string_view>

// The word that the button of that name sends; a name no button has is a
// fault of the test itself.
inline QByteArray wordOf(std::string_view button)
{
    return commandTable[buttonRow(button).value()].word;
}
