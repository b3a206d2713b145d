// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "receiver/core/ReceiverOptions.h"

#include "platform/TolvaneError.h"
#include "receiver/core/ButtonAction.h"
#include "receiver/core/keyNames.h"
#include "receiver/core/quotedText.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

namespace {

// Takes the whole text along with the port part, so that the error quotes what the user wrote. 0
// is accepted and leaves the choice of a free port to the system.
quint16 parsePort(const QString &text, const QString &whole, const QString &option)
{
    bool ok = false;
    const uint port = text.toUInt(&ok);
    // toUInt() is more lenient than wanted, with a leading sign as in "+80", so the first
    // character must be a digit. The test for empty text comes before at(0), which needs a
    // character, and the range test keeps the cast below from cutting anything off.
    if (!ok || text.isEmpty() || !text.at(0).isDigit() || port > 65535)
        throw TolvaneError(QStringLiteral("%1 %2: the port must be a number from 0 to 65535")
                               .arg(option, quotedText(whole)));
    return static_cast<quint16>(port);
}

void refuseLeadingZero(const QString &option, const QString &whole, const QString &address)
{
    const QString part = AllowList::leadingZeroPart(address);
    if (!part.isEmpty())
        throw TolvaneError(QStringLiteral("%1 %2: %3 begins with a 0, which some programs read as an "
                                          "octal number and others as decimal; write it without the 0")
                               .arg(option, quotedText(whole), part));
}

// Every option, in the order that --help shows them.
QList<QCommandLineOption> optionTable()
{
    // Puts the value name before the description, the other way round from Qt's constructor, so
    // both strings must stay in this order in the table. An empty value name makes a switch, which
    // takesValue() and the parser both go by.
    const auto option = [](const QString &name, const QString &valueName, const QString &description) {
        return QCommandLineOption(name, description, valueName);
    };
    // The parser, the check for missing values and the help all read this one table. A new option
    // also needs its line in parseReceiverOptions(), where it is looked up by the same name.
    return {
        option(QStringLiteral("listen"), QStringLiteral("ADDRESS:PORT"),
               QStringLiteral("listen there, not on port 50001 of every address; [ADDRESS]:PORT for IPv6, "
                              "*:PORT or [::]:PORT for every address (IPv4 and IPv6), 0.0.0.0:PORT for "
                              "every IPv4 one")),
        option(QStringLiteral("allow"), QStringLiteral("RANGE"),
               QStringLiteral("let only peers in this range connect, such as 192.168.1.0/24, 10.1.2.3 or "
                              "fe80::/10; may be repeated, and replaces the default: loopback, link-local, "
                              "the private ranges (10/8, 172.16/12, 192.168/16, fc00::/7) and the networks "
                              "this computer is on")),
        option(QStringLiteral("trust"), QStringLiteral("ADDRESS"),
               QStringLiteral("let the remote at this address steer; may be repeated, and adds to the "
                              "[Trusted] remotes of the settings file")),
        option(QStringLiteral("max-rate"), QStringLiteral("WORDS"),
               QStringLiteral("at most this many words a second from one remote, a short burst allowed "
                              "(default 20; 0 for no limit); the rest is dropped and logged once a second")),
        option(QStringLiteral("no-window"), QString(),
               QStringLiteral("stay on the console, without the window and the tray icon")),
        option(QStringLiteral("web"), QStringLiteral("ADDRESS:PORT"),
               QStringLiteral("serve the browser remote there, not on port 50002 of the --listen address; "
                              "a phone on the network opens it")),
        option(QStringLiteral("no-web"), QString(), QStringLiteral("no browser remote")),
        option(QStringLiteral("pair"), QString(),
               QStringLiteral("print the address that pairs a phone, and its QR code, each time a new one "
                              "is made (it holds the one-time secret)")),
        option(QStringLiteral("screen-to-phones"), QString(),
               QStringLiteral("show the screen on paired phones: a picture of it goes to each paired phone "
                              "whose page is in front, after each press and when it changes (on the console; "
                              "the window has its own setting)")),
        option(
            QStringLiteral("key-maker"), QStringLiteral("ROUTE"),
            QStringLiteral("make the keys through xtest (X11), portal (the desktop's RemoteDesktop portal: "
                           "GNOME, KDE Plasma) or virtual-keyboard (sway), not the one chosen for the "
                           "session")),
        option(QStringLiteral("dry-run"), QString(),
               QStringLiteral("log what each button would do, and do nothing")),
        option(QStringLiteral("print-config"), QString(),
               QStringLiteral("show what each button does, as a settings file, and stop")),
        QCommandLineOption({QStringLiteral("h"), QStringLiteral("help")},
                           QStringLiteral("show this help and stop")),
        option(QStringLiteral("version"), QString(), QStringLiteral("show the version and stop")),
    };
}

// An unknown name counts as taking no value, so it passes here and is left for the parser to
// report.
bool takesValue(const QList<QCommandLineOption> &table, const QString &name)
{
    for (const QCommandLineOption &option : table)
        if (option.names().contains(name))
            return !option.valueName().isEmpty();
    return false;
}

// "--allow --dry-run" lacks its range: a value never begins with "--",
// where the parser would take the next option as one.
void refuseMissingValues(const QStringList &arguments, const QList<QCommandLineOption> &table)
{
    // Starts at 1, since the first argument is the program's own name.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        // After a bare "--" nothing is an option any more, so nothing can lack a value.
        if (argument == QLatin1String("--"))
            return;
        // Skips plain words, and options written with "=", which carry their value themselves.
        if (!argument.startsWith(QLatin1Char('-')) || argument.contains(QLatin1Char('=')))
            continue;
        // One dash or two give the same name, as in the parser's mode for long options: "-listen"
        // and "--listen" are both "listen".
        const QString name = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
        if (!takesValue(table, name))
            continue;
        // A value with a single dash is let through, so "--max-rate -5" gets the message about the
        // rate and not the one about a missing value.
        if (i + 1 >= arguments.size() || arguments.at(i + 1).startsWith(QLatin1String("--")))
            throw TolvaneError(QStringLiteral("%1 needs a value; see --help").arg(argument));
        // Steps over the value, so that it is not looked at as an option in the next round.
        ++i;
    }
}

// The argument as the user wrote it, for a name that the parser did not know.
QString writtenAs(const QStringList &arguments, const QString &name)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        // Two dashes are tried first, because "--colour" begins with one dash as well and would
        // leave "-colour" as its name.
        for (const QString &dashes : {QStringLiteral("--"), QStringLiteral("-")})
            if (argument.startsWith(dashes)) {
                const QString written = argument.mid(dashes.size());
                // For the name "colour" this finds both "--colour" and "--colour=red", but not
                // "--colours".
                if (written == name || written.startsWith(name + QLatin1Char('=')))
                    return argument;
                // The dashes have been recognized, so this argument is done; trying it again with
                // a single dash could match the wrong name.
                break;
            }
    }
    // Reached when no argument matches the name; the message then shows it in the usual form.
    return QStringLiteral("--") + name;
}

// Broken at blanks to lines of at most 79 characters, each after indent
// blanks (the first after firstIndent); a no-break space holds words together.
QString wrapped(const QString &text, int indent, int firstIndent)
{
    constexpr int width = 79;
    QString result(firstIndent, QLatin1Char(' '));
    int column = firstIndent;
    bool lineEmpty = true;
    for (const QString &word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // The 1 is the blank before the word. At column 70 a word of 8 characters ends at 79 and
        // fits, one of 9 would end at 80 and moves down. A word too long for any line is put on a
        // line of its own, uncut, because an empty line takes whatever comes.
        if (!lineEmpty && column + 1 + word.size() > width) {
            result += QLatin1Char('\n') + QString(indent, QLatin1Char(' '));
            column = indent;
            lineEmpty = true;
        }
        if (!lineEmpty) {
            result += QLatin1Char(' ');
            ++column;
        }
        result += word;
        column += int(word.size());
        lineEmpty = false;
    }
    // The no-break spaces become plain blanks after the lines are laid out; any earlier and the
    // split above would break there. The result ends with a line break, which callers count on
    // when they append the next part.
    return result.replace(QChar(0xa0), QLatin1Char(' ')) + QLatin1Char('\n');
}

QString optionsHelp(const QList<QCommandLineOption> &table)
{
    constexpr int nameColumn = 2;
    constexpr int textColumn = 25;
    QString help;
    for (const QCommandLineOption &option : table) {
        QStringList names;
        // One letter gets one dash, longer names two, so the help option is listed as "-h,
        // --help".
        for (const QString &name : option.names())
            names << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
        QString head = QString(nameColumn, QLatin1Char(' ')) + names.join(QStringLiteral(", "));
        if (!option.valueName().isEmpty())
            head += QLatin1Char(' ') + option.valueName();
        // The text starts at column 25 with at least two blanks before it, so a head of up to 23
        // characters shares its line. "  --listen ADDRESS:PORT" is exactly 23 and just fits; one
        // more and the text goes to the next line.
        if (head.size() + 2 > textColumn)
            help += head + QLatin1Char('\n') + wrapped(option.description(), textColumn, textColumn);
        else
            help += head + wrapped(option.description(), textColumn, textColumn).mid(head.size());
    }
    return help;
}

// Several words that one line must hold, such as "Page Down".
QString unbroken(QString text)
{
    // wrapped() splits at plain blanks alone, so these words count as one there, and it turns the
    // spaces back at its end.
    return text.replace(QLatin1Char(' '), QChar(0xa0));
}

} // namespace

// Both results are written through the references, and the port before the address is checked, so
// after an exception neither should be used. The option's name serves the error texts, since
// --listen and --web share this function.
void parseListenAddress(const QString &text, QHostAddress &address, quint16 &port, const QString &option)
{
    QString host;
    QString portText;
    if (text.startsWith(QLatin1Char('['))) {
        // In "[::1]:50001" the "]:" is at 4, so the host is the 3 characters from 1, "::1", and
        // the port is what follows from 6. The brackets tell the colons of the address from the
        // one before the port.
        const qsizetype close = text.indexOf(QStringLiteral("]:"));
        if (close < 0)
            throw TolvaneError(QStringLiteral("%1 %2: write an IPv6 address as [ADDRESS]:PORT")
                                   .arg(option, quotedText(text)));
        host = text.mid(1, close - 1);
        portText = text.mid(close + 2);
    } else {
        // The last colon parts host and port. One left in the host means an IPv6 address without
        // brackets, where "::1:50001" could be an address as a whole, so it is refused rather than
        // guessed at.
        const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
        if (colon < 0)
            throw TolvaneError(QStringLiteral("%1 %2: give ADDRESS:PORT").arg(option, quotedText(text)));
        host = text.left(colon);
        portText = text.mid(colon + 1);
        if (host.contains(QLatin1Char(':')))
            throw TolvaneError(QStringLiteral("%1 %2: write an IPv6 address as [ADDRESS]:PORT")
                                   .arg(option, quotedText(text)));
    }
    port = parsePort(portText, text, option);
    // [::] is every address, as it is to most programs: IPv6 alone would
    // refuse the IPv4 peers and leave 0.0.0.0 of the port to another program.
    if (host == QLatin1String("*") || host == QLatin1String("::")) {
        address = QHostAddress(QHostAddress::Any);
        return;
    }
    refuseLeadingZero(option, text, host);
    // The range parser does the checking, but it also takes networks, so a "/" is refused
    // separately: one listens on an address, not on a range.
    const std::optional<AllowList::Range> single = AllowList::parseRange(host);
    if (host.contains(QLatin1Char('/')) || !single)
        throw TolvaneError(QStringLiteral("%1 %2: %3 is not an IPv4 or IPv6 address (host names are "
                                          "not taken; * means every address)")
                               .arg(option, quotedText(text), quotedText(host)));
    address = QHostAddress(host);
    // A mapped IPv4 address is that IPv4 address.
    if (address.protocol() == QAbstractSocket::IPv6Protocol
        && single->first.protocol() == QAbstractSocket::IPv4Protocol)
        address = single->first;
}

// Missing values are checked before Qt parses, each value is checked as it is read, and rules
// between options come last, when every option has its final value. The first error ends it with a
// TolvaneError, so no half-filled options are returned.
ReceiverOptions parseReceiverOptions(const QStringList &arguments)
{
    const QList<QCommandLineOption> table = optionTable();
    refuseMissingValues(arguments, table);
    QCommandLineParser parser;
    // "-help" is --help, as it always was; no bundles of one-letter options.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOptions(table);
    if (!parser.parse(arguments)) {
        // Unknown names come first because they can be shown as the user typed them; the parser
        // gives them without dashes.
        const QStringList unknown = parser.unknownOptionNames();
        if (!unknown.isEmpty())
            throw TolvaneError(QStringLiteral("unknown option %1; see --help")
                                   .arg(quotedText(writtenAs(arguments, unknown.first()))));
        // Such as a value given to a switch, which names only a known option.
        QString text = parser.errorText();
        // Qt's sentence loses its full stop and its capital letter, so that "; see --help" can
        // follow it in the style of the other messages.
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
        if (!text.isEmpty())
            text[0] = text.at(0).toLower();
        throw TolvaneError(text + QStringLiteral("; see --help"));
    }
    // The receiver takes no file or word of its own.
    if (!parser.positionalArguments().isEmpty())
        throw TolvaneError(QStringLiteral("unknown option %1; see --help")
                               .arg(quotedText(parser.positionalArguments().first())));

    ReceiverOptions options;
    // Given twice, the last one counts, and each must be right.
    for (const QString &text : parser.values(QStringLiteral("listen")))
        parseListenAddress(text, options.address, options.port);
    const QStringList ranges = parser.values(QStringLiteral("allow"));
    // The default ranges are given up as soon as one --allow is there. The ranges given then add
    // up, unlike the values of --listen, where a later one overwrites the one before.
    if (!ranges.isEmpty())
        options.allowed = AllowList();
    for (const QString &text : ranges) {
        // Comes before the general check, so that a leading zero gets its own explanation and not
        // the message about a wrong range.
        refuseLeadingZero(QStringLiteral("--allow"), text, text);
        const std::optional<AllowList::Range> range = AllowList::parseRange(text);
        if (!range)
            throw TolvaneError(
                QStringLiteral("--allow %1: give an address range such as 192.168.1.0/24 or fe80::/10")
                    .arg(quotedText(text)));
        options.allowed.add(*range);
    }
    for (const QString &text : parser.values(QStringLiteral("trust"))) {
        const std::optional<AllowList::Range> single = AllowList::parseRange(text);
        if (text.contains(QLatin1Char('/')) || !single)
            throw TolvaneError(
                QStringLiteral("--trust %1: give one address, such as 192.168.1.23").arg(text));
        options.trusted << QHostAddress(text.trimmed());
    }
    for (const QString &text : parser.values(QStringLiteral("max-rate"))) {
        bool ok = false;
        options.wordsPerSecond = text.toInt(&ok);
        // The order matters: empty text fails the conversion, so at(0) is reached with at least
        // one character. The digit test also refuses "+5" and "-0", which the comparison with 0
        // would let pass.
        if (!ok || options.wordsPerSecond < 0 || !text.at(0).isDigit())
            throw TolvaneError(
                QStringLiteral("--max-rate %1: give the words a second, or 0 for no limit").arg(text));
    }
    options.noWindow = parser.isSet(QStringLiteral("no-window"));
    for (const QString &text : parser.values(QStringLiteral("web"))) {
        parseListenAddress(text, options.webAddress, options.webPort, QStringLiteral("--web"));
        // Remembered because the address alone does not show whether the user chose it; the
        // default below depends on this.
        options.webGiven = true;
    }
    // When --web and --no-web are both given, --no-web wins: the address is still checked and
    // stored, but the browser remote is off.
    options.web = !parser.isSet(QStringLiteral("no-web"));
    options.pair = parser.isSet(QStringLiteral("pair"));
    options.screenToPhones = parser.isSet(QStringLiteral("screen-to-phones"));
    for (const QString &text : parser.values(QStringLiteral("key-maker"))) {
        // As with the other options that take a value, each one given must be valid, and the last
        // one counts.
        const std::optional<KeyRoute> route = keyRouteNamed(text.toStdString());
        if (!route)
            throw TolvaneError(QStringLiteral("--key-maker %1: give xtest, portal or virtual-keyboard")
                                   .arg(quotedText(text)));
        options.keyMaker = *route;
    }
    options.dryRun = parser.isSet(QStringLiteral("dry-run"));
    options.printConfig = parser.isSet(QStringLiteral("print-config"));
    // Just a flag for the caller: the rest of the command line is still checked, so a wrong option
    // next to --help is an error.
    options.help = parser.isSet(QStringLiteral("help"));
    options.version = parser.isSet(QStringLiteral("version"));
    // Must come after every --listen has been read, to follow the final address. The port is not
    // copied, so the browser remote keeps its own.
    if (!options.webGiven)
        options.webAddress = options.address;
    // Refused instead of ignored, since the user would wait for a pairing address that is never
    // printed. --screen-to-phones is treated the same way below.
    if (options.pair && !options.web)
        throw TolvaneError(
            QStringLiteral("--pair pairs a phone with the browser remote, which --no-web turns off"));
    if (options.screenToPhones && !options.web)
        throw TolvaneError(QStringLiteral(
            "--screen-to-phones shows the screen on the browser remote's phones, which --no-web turns off"));
    return options;
}

QString receiverHelpText()
{
    // Not passed through wrapped(), so this line carries its own line break.
    QString help = QStringLiteral("Usage: tolvane-receiver [OPTION]...\n");
    help +=
        wrapped(QStringLiteral("Listens for Tolvane, the remote control, and turns each of its buttons into "
                               "a key or a window change on this computer, for the presentation program "
                               "in front. With a display it shows a window and a tray icon; without one, "
                               "or with --no-window, it runs on the console and logs there."),
                0, 0);
    // Each part before already ends its last line, so a single line break here makes an empty line
    // between the sections.
    help += QLatin1Char('\n') + optionsHelp(optionTable()) + QLatin1Char('\n');
    // The list is taken apart and joined again so that a name of two words, such as "Page Down",
    // is held together by unbroken(), while lines may still break after the commas.
    QStringList keys = keyNameList().split(QStringLiteral(", "));
    for (QString &key : keys)
        key = unbroken(key);
    // All five texts go into one call of arg(), which fills the places in a single pass: a "%1"
    // that happens to be in the settings path is then not taken for a place to fill.
    help += wrapped(
        QStringLiteral("What the buttons do is read from %1 (section [Buttons], one line per button, e.g. "
                       "\"Slower=Ctrl+Shift+Left\"); an empty value does nothing, and a button that is not "
                       "there keeps its default. A section [Program NAME] changes buttons for one program "
                       "only, found by its window class (X11) or program file (Windows); --print-config "
                       "shows the built-in ones. A value is a key with any of Ctrl+, Alt+, Shift+ and Meta+ "
                       "before it, or one of %2, %3 and %4. Keys: %5.")
            .arg(buttonSettingsPath(), unbroken(QStringLiteral("\"Minimize window\"")),
                 unbroken(QStringLiteral("\"Maximize window\"")),
                 unbroken(QStringLiteral("\"Normal window\"")), keys.join(QStringLiteral(", "))),
        0, 0);
    help += QLatin1Char('\n');
    // The sample setting is made unbroken, as a reader could take it for two settings if a line
    // ended in its middle.
    help += wrapped(
        QStringLiteral("One remote at a time: a trusted connection replaces the one before. The window asks "
                       "about a remote it does not know, and holds it, its words dropped, until it is let "
                       "in; \"Always\" keeps it in the [Trusted] section (%1). Without the window only "
                       "trusted remotes steer, or, with none trusted at all, any "
                       "allowed peer. Trust is by address: it keeps out a guest on the same network, not "
                       "someone who can take over a trusted address. Nothing is ever sent back, and nothing "
                       "but the twelve words does anything.")
            .arg(unbroken(QStringLiteral("Remotes=ADDRESS ADDRESS ..."))),
        0, 0);
    help += QLatin1Char('\n');
    // These numbers are a promise to scripts that start the receiver; whoever changes an exit
    // status must change this text with it.
    help +=
        wrapped(QStringLiteral("Exit status: 0 stopped by Ctrl+C, SIGTERM or SIGHUP, 1 an unexpected "
                               "failure, 2 a wrong command line or settings file, 3 the port is taken or "
                               "not allowed, 4 the address is not one of this computer's, 5 no way to make "
                               "keys here (no X11 display, or it went away; the window stays open and says "
                               "so instead)."),
                0, 0);
    // The caller ends the last line.
    help.chop(1);
    return help;
}
