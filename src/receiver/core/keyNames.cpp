// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "receiver/core/keyNames.h"

#include <QStringList>
#include <array>

namespace {

struct NamedKey
{
    const char *name;
    Key key;
};

// The first spelling of a key is the one that is written back; Qt's names
// where it has one, so that they look familiar.
constexpr std::array namedKeys{
    NamedKey{"PgDown", Key::PageDown},
    NamedKey{"Page Down", Key::PageDown},
    NamedKey{"PgUp", Key::PageUp},
    NamedKey{"Page Up", Key::PageUp},
    NamedKey{"Esc", Key::Escape},
    NamedKey{"Escape", Key::Escape},
    NamedKey{"Return", Key::Return},
    NamedKey{"Enter", Key::Return},
    NamedKey{"Space", Key::Space},
    NamedKey{"Tab", Key::Tab},
    NamedKey{"Backspace", Key::Backspace},
    NamedKey{"Ins", Key::Insert},
    NamedKey{"Insert", Key::Insert},
    NamedKey{"Del", Key::Delete},
    NamedKey{"Delete", Key::Delete},
    NamedKey{"Home", Key::Home},
    NamedKey{"End", Key::End},
    NamedKey{"Left", Key::Left},
    NamedKey{"Up", Key::Up},
    NamedKey{"Right", Key::Right},
    NamedKey{"Down", Key::Down},
    NamedKey{"Comma", Key::Comma},
    NamedKey{"Period", Key::Period},
    NamedKey{"Media Play", Key::MediaPlay},
    NamedKey{"Media Pause", Key::MediaPause},
    NamedKey{"Media Play/Pause", Key::MediaPlayPause},
    NamedKey{"Media Stop", Key::MediaStop},
    NamedKey{"Media Next", Key::MediaNext},
    NamedKey{"Media Previous", Key::MediaPrevious},
    NamedKey{"Volume Up", Key::VolumeUp},
    NamedKey{"Volume Down", Key::VolumeDown},
    NamedKey{"Volume Mute", Key::VolumeMute},
};

struct NamedModifier
{
    const char *name;
    unsigned bit;
};

// In the order in which they are written.
constexpr std::array namedModifiers{
    NamedModifier{"Ctrl", KeyModifier::Control}, NamedModifier{"Control", KeyModifier::Control},
    NamedModifier{"Alt", KeyModifier::Alt},      NamedModifier{"Shift", KeyModifier::Shift},
    NamedModifier{"Meta", KeyModifier::Meta},    NamedModifier{"Super", KeyModifier::Meta},
};

std::optional<Key> parseKey(const QString &name)
{
    for (const NamedKey &named : namedKeys)
        if (name.compare(QLatin1String(named.name), Qt::CaseInsensitive) == 0)
            return named.key;
    if (name.size() == 1) {
        const QChar c = name.at(0).toUpper();
        if ((c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            || (c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            return static_cast<Key>(c.unicode());
    }
    if (name.size() >= 2 && name.at(0).toUpper() == QLatin1Char('F')) {
        bool ok = false;
        const int number = name.mid(1).toInt(&ok);
        if (ok && number >= 1 && number <= 24 && name.at(1) != QLatin1Char('0') && name.at(1).isDigit())
            return static_cast<Key>(static_cast<unsigned>(Key::F1) + static_cast<unsigned>(number - 1));
    }
    return std::nullopt;
}

QString keyText(Key key)
{
    for (const NamedKey &named : namedKeys)
        if (named.key == key)
            return QLatin1String(named.name);
    const auto code = static_cast<unsigned>(key);
    if (code >= static_cast<unsigned>(Key::F1) && code <= static_cast<unsigned>(Key::F24))
        return QStringLiteral("F%1").arg(code - static_cast<unsigned>(Key::F1) + 1);
    return QString(QChar(static_cast<char16_t>(code)));
}

} // namespace

std::optional<KeyStroke> parseKeyStroke(const QString &text)
{
    // A lone "+" would be an empty key; there is no Plus key to bind.
    const QStringList parts = text.split(QLatin1Char('+'));
    KeyStroke stroke{Key::Space, 0};
    for (int i = 0; i < parts.size() - 1; ++i) {
        const QString part = parts.at(i).trimmed();
        unsigned bit = 0;
        for (const NamedModifier &named : namedModifiers)
            if (part.compare(QLatin1String(named.name), Qt::CaseInsensitive) == 0)
                bit = named.bit;
        if (bit == 0 || (stroke.modifiers & bit))
            return std::nullopt;
        stroke.modifiers |= bit;
    }
    const std::optional<Key> key = parseKey(parts.last().trimmed());
    if (!key)
        return std::nullopt;
    stroke.key = *key;
    return stroke;
}

QString keyStrokeText(const KeyStroke &stroke)
{
    QString text;
    unsigned written = 0;
    for (const NamedModifier &named : namedModifiers) {
        if ((stroke.modifiers & named.bit) && !(written & named.bit)) {
            text += QLatin1String(named.name) + QLatin1Char('+');
            written |= named.bit;
        }
    }
    return text + keyText(stroke.key);
}

QString keyNameList()
{
    QStringList names{QStringLiteral("A to Z"), QStringLiteral("0 to 9"), QStringLiteral("F1 to F24")};
    for (const NamedKey &named : namedKeys)
        names << QLatin1String(named.name);
    return names.join(QStringLiteral(", "));
}
