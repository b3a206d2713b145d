// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/KeyMaker.h"
#include "words/commandTable.h"

#include <QString>
#include <array>
#include <optional>

// What a button of the remote does on this computer: a key, a change of the
// window in front, or nothing.
struct ButtonAction
{
    enum class Kind { None, Key, Window };
    Kind kind = Kind::None;
    KeyStroke stroke{Key::Space, 0};
    WindowAction window = WindowAction::Normal;

    bool operator==(const ButtonAction &other) const;
};

// One action for each row of the command table, in its order.
using ButtonActions = std::array<ButtonAction, std::tuple_size_v<decltype(commandTable)>>;

// "PgDown", "Ctrl+Shift+F5", "Minimize window", or nothing for no action.
std::optional<ButtonAction> parseButtonAction(const QString &text);
QString buttonActionText(const ButtonAction &action);

// What common presentation programs do for each button's name. Slower,
// Faster and Quit Slideshow have no key that means that everywhere, and a
// wrong guess could close the user's work, so they do nothing.
ButtonActions defaultButtonActions();

// The per-user settings file: its [Buttons] section names a button (as in
// the remote's table) and what it does; a button that is not there keeps
// its default.
QString buttonSettingsPath();
// Throws TolvaneError naming the first thing in the file that is wrong.
ButtonActions readButtonActions(const QString &path);
// The table in force, written as a settings file that reads back the same.
QString buttonSettingsText(const ButtonActions &actions, const QString &path, bool fileExists);
