// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "receiver/core/ProgramBindings.h"

#include "platform/TolvaneError.h"
#include "receiver/core/quotedText.h"
#include "receiver/core/readSettingsFile.h"

#include <QFileInfo>

namespace {

// Decides what a button does in the program whose window is in front. The constructor fills a
// table with the built-in programs, and read lays the settings file over it line by line.
// programFor then finds the entry for a window's names, and action takes that entry's choice for
// the button or falls back to the general one. Names to look up are folded by matchName first, so
// case and ".exe" do not count.
struct BuiltInButton
{
    const char *button;
    const char *action;
};

// The matches have to be in lower case and without ".exe", because indexOf compares them as they
// stand with a name that is already folded.
struct BuiltInProgram
{
    const char *name;
    std::initializer_list<const char *> matches;
    std::initializer_list<BuiltInButton> buttons;
};

// Start and Stop as each program documents them. Where a program has only
// a toggle (zathura's F5, mupdf's full screen on F), Stop is that toggle:
// it ends a show that is running, and would start one that is not.
const BuiltInProgram builtIn[] = {
    {"LibreOffice Impress",
     {"libreoffice-impress", "soffice", "soffice.bin"},
     {{"Start", "F5"}, {"Stop", "Esc"}}},
    {"evince", {"evince"}, {{"Start", "F5"}, {"Stop", "Esc"}}},
    {"qpdfview", {"qpdfview"}, {{"Start", "F12"}, {"Stop", "Esc"}}},
    {"zathura", {"zathura", "org.pwmt.zathura"}, {{"Start", "F5"}, {"Stop", "F5"}}},
    {"mupdf", {"mupdf", "mupdf-gl", "mupdf-x11"}, {{"Start", "F"}, {"Stop", "F"}}},
    {"okular", {"okular", "org.kde.okular"}, {{"Start", "Ctrl+Shift+P"}, {"Stop", "Esc"}}},
    {"PowerPoint", {"powerpnt"}, {{"Start", "F5"}, {"Stop", "Esc"}}},
    {"Adobe Acrobat", {"acrord32", "acrobat"}, {{"Start", "Ctrl+L"}, {"Stop", "Esc"}}},
    {"SumatraPDF", {"sumatrapdf"}, {{"Start", "F5"}, {"Stop", "Esc"}}},
    {"Foxit PDF Reader",
     {"foxitpdfreader", "foxitreader", "foxitphantompdf"},
     {{"Start", "F11"}, {"Stop", "Esc"}}},
};

const QString generalSection = QStringLiteral("Buttons");
// The blank belongs to the prefix: what follows it is the program's name.
const QString programPrefix = QStringLiteral("Program ");
const QString trustedSection = QStringLiteral("Trusted");

// "POWERPNT.EXE" and "powerpnt" are one program.
QString matchName(const QString &name)
{
    // Trimming and lowering come first, so that "POWERPNT.EXE " is seen to end in ".exe" and gives
    // "powerpnt".
    QString folded = name.trimmed().toLower();
    if (folded.endsWith(QLatin1String(".exe")))
        folded.chop(4);
    return folded;
}

QString buttonList()
{
    QStringList names;
    for (const CommandRow &row : commandTable)
        names << QLatin1String(row.buttonName);
    return names.join(QStringLiteral(", "));
}

} // namespace

ProgramBindings::ProgramBindings(const ButtonActions &general)
    : everywhere(general)
{
    for (const BuiltInProgram &program : builtIn) {
        ProgramBinding binding;
        binding.name = QLatin1String(program.name);
        binding.builtIn = true;
        for (const char *match : program.matches)
            binding.matches << QLatin1String(match);
        // The row is dereferenced unchecked, so each built-in button has to be in the command
        // table. An action that does not parse would leave its slot empty, and the button would
        // follow the general actions.
        for (const BuiltInButton &button : program.buttons)
            binding.actions[*buttonRow(button.button)] = parseButtonAction(QLatin1String(button.action));
        table.push_back(std::move(binding));
    }
}

// Gives table.size() when nothing fits. The first fit wins, so a built-in program comes before one
// that the file added.
std::size_t ProgramBindings::indexOf(const QString &name) const
{
    const QString wanted = matchName(name);
    for (std::size_t i = 0; i < table.size(); ++i)
        if (matchName(table[i].name) == wanted || table[i].matches.contains(wanted))
            return i;
    return table.size();
}

// The pointer leads into the vector and is no longer valid once an entry is added to the table.
ProgramBinding *ProgramBindings::find(const QString &name)
{
    const std::size_t i = indexOf(name);
    return i < table.size() ? &table[i] : nullptr;
}

const ProgramBinding *ProgramBindings::programFor(const std::vector<std::string> &names) const
{
    // The order of the names counts before the order of the table: the first name that fits any
    // program decides. Empty names are skipped.
    for (const std::string &name : names) {
        const std::size_t i = name.empty() ? table.size() : indexOf(QString::fromStdString(name));
        if (i < table.size())
            return &table[i];
    }
    return nullptr;
}

QString ProgramBindings::ownProgram(const std::vector<std::string> &names)
{
    // Window class and instance on X11 ("Tolvane", "tolvane"), the program
    // file on Windows ("tolvane-receiver.exe").
    for (const std::string &name : names) {
        // The whole folded name has to be equal, so a program whose name merely begins with
        // "tolvane" is not taken for ours.
        const QString match = matchName(QString::fromStdString(name));
        if (match == QLatin1String("tolvane"))
            return QStringLiteral("Tolvane");
        if (match == QLatin1String("tolvane-receiver"))
            return QStringLiteral("Tolvane Receiver");
    }
    return QString();
}

// A slot that holds Kind::None still counts as set, so a button can be switched off in one program
// while it works elsewhere. The row is not checked and has to be a row of the command table.
const ButtonAction &ProgramBindings::action(const ProgramBinding *program, std::size_t row) const
{
    if (program && program->actions[row])
        return *program->actions[row];
    return everywhere[row];
}

ProgramBindings ProgramBindings::read(const QString &path)
{
    ProgramBindings bindings;
    // exists follows links, so a link to a missing file looks like no file at all. The second test
    // sends it on to readSettingsFile instead of quietly giving the defaults.
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
        return bindings;
    for (const SettingsLine &line : readSettingsFile(path)) {
        // The trusted remotes share the file; trustList.cpp reads them.
        if (line.section.compare(trustedSection, Qt::CaseInsensitive) == 0)
            continue;
        const QString where = QStringLiteral("%1 line %2").arg(path).arg(line.number);
        // Stays null for a line under [Buttons], which then changes the general actions below.
        ProgramBinding *program = nullptr;
        if (line.section.isEmpty())
            throw TolvaneError(QStringLiteral("%1: %2 is not in a section: write it under [%3], or under "
                                              "[%4NAME] for one program only")
                                   .arg(where, quotedText(line.name), generalSection, programPrefix));
        if (line.section.startsWith(programPrefix, Qt::CaseInsensitive)) {
            const QString name = line.section.mid(programPrefix.size()).trimmed();
            if (name.isEmpty())
                throw TolvaneError(QStringLiteral("%1: [%2] names no program: write its window class or "
                                                  "program file, as [%2evince]")
                                       .arg(where, programPrefix));
            // Any of a program's names will do: [Program soffice] finds the LibreOffice Impress
            // entry and changes it, and no second entry is made.
            program = bindings.find(name);
            if (!program) {
                ProgramBinding added;
                added.name = name;
                // The name is kept as written for display, and its folded form is what windows are
                // compared with.
                added.matches << matchName(name);
                bindings.table.push_back(std::move(added));
                // Taken after push_back, which may move the entries. It serves this line only; the
                // next line under the same heading finds the entry by name.
                program = &bindings.table.back();
            }
        } else if (line.section.compare(generalSection, Qt::CaseInsensitive) != 0) {
            throw TolvaneError(QStringLiteral("%1: %2 is in the section %3, which is not one of ours: the "
                                              "sections are [%4], [%5NAME] and [%6]")
                                   .arg(where, quotedText(line.name),
                                        quotedText(QLatin1Char('[') + line.section + QLatin1Char(']')),
                                        generalSection, programPrefix, trustedSection));
        }
        const std::optional<std::size_t> row = buttonRow(line.name.toStdString());
        if (!row)
            throw TolvaneError(QStringLiteral("%1: there is no button %2; the buttons are %3")
                                   .arg(where, quotedText(line.name), buttonList()));
        const std::optional<ButtonAction> action = parseButtonAction(line.value);
        if (!action)
            throw TolvaneError(QStringLiteral("%1: %2 is neither a key nor a window action (see "
                                              "tolvane-receiver --help)")
                                   .arg(where, quotedText(line.name + QLatin1Char('=') + line.value)));
        // Replaces what the slot held, a built-in choice included, even when the new action is to
        // do nothing.
        if (program)
            program->actions[*row] = *action;
        else
            bindings.everywhere[*row] = *action;
    }
    return bindings;
}

QString ProgramBindings::text(const QString &path, bool fileExists) const
{
    QString text = buttonSettingsText(everywhere, path, fileExists);
    text += QStringLiteral("\n; The buttons that differ in one program, found by its window class (X11)\n"
                           "; or its program file (Windows); its other buttons do what [Buttons] says.\n");
    for (const ProgramBinding &program : table) {
        // The line of matches is only a comment in the file. On reading back, a built-in program
        // is found by its name, and an added one gets its match from its name again.
        text += QStringLiteral("\n[%1%2]\n; %3: %4\n")
                    .arg(programPrefix, program.name,
                         program.builtIn ? QStringLiteral("built in, for") : QStringLiteral("yours, for"),
                         program.matches.join(QStringLiteral(", ")));
        // Only the slots that are set are written. Writing the others with their general action
        // would fix them there, and they would no longer follow a change under [Buttons].
        for (std::size_t row = 0; row < program.actions.size(); ++row)
            if (program.actions[row])
                text += QLatin1String(commandTable[row].buttonName) + QLatin1Char('=')
                        + buttonActionText(*program.actions[row]) + QLatin1Char('\n');
    }
    return text;
}
