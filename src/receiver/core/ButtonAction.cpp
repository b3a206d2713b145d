// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "receiver/core/ButtonAction.h"

#include "receiver/core/ProgramBindings.h"
#include "receiver/core/keyNames.h"

#include <QDir>
#include <QStandardPaths>
#include <QStringList>

namespace {

// Translates between the texts of the settings file and the actions of the buttons.
// parseButtonAction and buttonActionText share one table of window actions, so that what one
// writes the other can read, and both hand keys on to the key name functions. The defaults are
// stored as text and go through the same parser. Reading a file is left to ProgramBindings, from
// which only the general actions are taken.
const QString section = QStringLiteral("Buttons");

struct NamedWindowAction
{
    const char *name;
    WindowAction action;
};

// These names are both read from and written to settings files, so renaming one makes files that
// use the old name fail to parse.
constexpr std::array windowActions{
    NamedWindowAction{"Minimize window", WindowAction::Minimize},
    NamedWindowAction{"Maximize window", WindowAction::Maximize},
    NamedWindowAction{"Normal window", WindowAction::Normal},
};

// Keyed by the button's name in the remote's table, never by its word: the
// word of Music On is command8.
struct DefaultAction
{
    const char *button;
    const char *action;
};

// A button without an entry here keeps Kind::None from the empty array in defaultButtonActions.
constexpr std::array defaults{
    DefaultAction{"Forward", "PgDown"},
    DefaultAction{"Back", "PgUp"},
    DefaultAction{"Start", "F5"},
    DefaultAction{"Stop", "Esc"},
    DefaultAction{"Music On", "Media Play"},
    DefaultAction{"Music Off", "Media Pause"},
    DefaultAction{"Minimize", "Minimize window"},
    DefaultAction{"Maximize", "Maximize window"},
    DefaultAction{"Normal", "Normal window"},
};

} // namespace

bool ButtonAction::operator==(const ButtonAction &other) const
{
    if (kind != other.kind)
        return false;
    // Only the field that the kind uses is compared, so a leftover stroke in a window action makes
    // no difference.
    switch (kind) {
    case Kind::None:
        return true;
    case Kind::Key:
        return stroke.key == other.stroke.key && stroke.modifiers == other.stroke.modifiers;
    case Kind::Window:
        return window == other.window;
    }
    return false;
}

// An action of Kind::None and nullopt are different answers: the first is a valid wish for
// nothing, the second means that the text was not understood. Window names are tried before keys.
std::optional<ButtonAction> parseButtonAction(const QString &text)
{
    const QString trimmed = text.trimmed();
    ButtonAction action;
    if (trimmed.isEmpty() || trimmed.compare(QLatin1String("None"), Qt::CaseInsensitive) == 0)
        return action;
    for (const NamedWindowAction &named : windowActions) {
        if (trimmed.compare(QLatin1String(named.name), Qt::CaseInsensitive) == 0) {
            action.kind = ButtonAction::Kind::Window;
            action.window = named.action;
            return action;
        }
    }
    const std::optional<KeyStroke> stroke = parseKeyStroke(trimmed);
    if (!stroke)
        return std::nullopt;
    action.kind = ButtonAction::Kind::Key;
    action.stroke = *stroke;
    return action;
}

QString buttonActionText(const ButtonAction &action)
{
    switch (action.kind) {
    case ButtonAction::Kind::None:
        // The parser reads an empty text as no action, so this survives a round trip.
        return QString();
    case ButtonAction::Kind::Key:
        return keyStrokeText(action.stroke);
    case ButtonAction::Kind::Window:
        for (const NamedWindowAction &named : windowActions)
            if (named.action == action.window)
                return QLatin1String(named.name);
    }
    return QString();
}

ButtonActions defaultButtonActions()
{
    ButtonActions actions{};
    for (const DefaultAction &entry : defaults) {
        const std::optional<std::size_t> row = buttonRow(entry.button);
        const std::optional<ButtonAction> action = parseButtonAction(QLatin1String(entry.action));
        // An entry with an unknown button or action is passed over without an error, so a
        // misspelling in the table leaves that button doing nothing.
        if (row && action)
            actions[*row] = *action;
    }
    return actions;
}

QString buttonSettingsPath()
{
    // Shown in messages as the system writes paths; Qt reads either form.
    return QDir::toNativeSeparators(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                                    + QStringLiteral("/tolvane-receiver.conf"));
}

ButtonActions readButtonActions(const QString &path)
{
    // The whole file is still read, so a mistake in a program's section throws here too.
    return ProgramBindings::read(path).general();
}

QString buttonSettingsText(const ButtonActions &actions, const QString &path, bool fileExists)
{
    QString text =
        QStringLiteral("; What each button of Tolvane does on this computer.\n"
                       "; Read from %1%2\n[%3]\n")
            .arg(path, fileExists ? QString() : QStringLiteral(" (not there: the defaults)"), section);
    for (std::size_t row = 0; row < commandTable.size(); ++row) {
        const ButtonAction &action = actions[row];
        text +=
            QStringLiteral("; sends %1%2\n")
                .arg(QLatin1String(commandTable[row].word),
                     action.kind == ButtonAction::Kind::None ? QStringLiteral(", does nothing") : QString());
        // A button without an action is written as "Start=" and not left out, because a missing
        // button would get its default back on reading.
        text += QLatin1String(commandTable[row].buttonName) + QLatin1Char('=') + buttonActionText(action)
                + QLatin1Char('\n');
    }
    return text;
}
