// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "receiver/core/ButtonAction.h"

#include <QStringList>
#include <string>
#include <vector>

// The buttons that one presentation program wants other than the rest.
struct ProgramBinding
{
    // As written in the settings file ([Program NAME]) and in the log.
    QString name;
    // The window classes (X11) and program files without ".exe" (Windows)
    // that are this program, in lower case.
    QStringList matches;
    // A button set here does this in that program; the others do what
    // [Buttons] says.
    std::array<std::optional<ButtonAction>, std::tuple_size_v<ButtonActions>> actions{};
    bool builtIn = false;
};

// What each button does in each program: [Buttons] for every program, and
// for the programs that start or end their show with other keys, a table
// of their own. The user's settings file can add a program ([Program NAME])
// or change a button of one; a line there beats the built-in table, which
// beats [Buttons].
class ProgramBindings
{
  public:
    // The built-in table over these actions for every program.
    ProgramBindings(const ButtonActions &general = defaultButtonActions());

    // Throws TolvaneError naming the line of the file that is wrong. A file
    // that is not there gives the defaults.
    static ProgramBindings read(const QString &path);

    const ButtonActions &general() const { return everywhere; }
    const std::vector<ProgramBinding> &programs() const { return table; }
    // The program of the window in front, by any of its names (window class
    // and instance, or program file; case and ".exe" do not matter), or
    // nullptr for one without a table of its own.
    const ProgramBinding *programFor(const std::vector<std::string> &names) const;
    // "Tolvane" or "Tolvane Receiver" when the window in front, by these
    // names, is one of ours, or empty: a key made there would press our
    // own buttons (the remote's Page Down is its Forward again).
    static QString ownProgram(const std::vector<std::string> &names);
    // What the button of this row does in that program (nullptr: any other).
    const ButtonAction &action(const ProgramBinding *program, std::size_t row) const;

    // The whole table, written as a settings file that reads back the same.
    QString text(const QString &path, bool fileExists) const;

  private:
    std::size_t indexOf(const QString &name) const;
    ProgramBinding *find(const QString &name);

    ButtonActions everywhere;
    std::vector<ProgramBinding> table;
};
