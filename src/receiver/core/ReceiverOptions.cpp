// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "receiver/core/ReceiverOptions.h"

#include "platform/TolvaneError.h"
#include "receiver/core/ButtonAction.h"
#include "receiver/core/keyNames.h"
#include "receiver/core/quotedText.h"

namespace {

quint16 parsePort(const QString &text, const QString &whole, const QString &option)
{
    bool ok = false;
    const uint port = text.toUInt(&ok);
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

} // namespace

void parseListenAddress(const QString &text, QHostAddress &address, quint16 &port, const QString &option)
{
    QString host;
    QString portText;
    if (text.startsWith(QLatin1Char('['))) {
        const qsizetype close = text.indexOf(QStringLiteral("]:"));
        if (close < 0)
            throw TolvaneError(QStringLiteral("%1 %2: write an IPv6 address as [ADDRESS]:PORT")
                                   .arg(option, quotedText(text)));
        host = text.mid(1, close - 1);
        portText = text.mid(close + 2);
    } else {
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

ReceiverOptions parseReceiverOptions(const QStringList &arguments)
{
    ReceiverOptions options;
    bool allowGiven = false;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        const qsizetype equals = argument.indexOf(QLatin1Char('='));
        const QString name =
            argument.startsWith(QLatin1String("--")) && equals > 0 ? argument.left(equals) : argument;
        auto value = [&]() {
            if (equals > 0 && name != argument)
                return argument.mid(equals + 1);
            if (i + 1 >= arguments.size() || arguments.at(i + 1).startsWith(QLatin1String("--")))
                throw TolvaneError(QStringLiteral("%1 needs a value; see --help").arg(name));
            return arguments.at(++i);
        };
        if (name == QLatin1String("--listen")) {
            parseListenAddress(value(), options.address, options.port);
        } else if (name == QLatin1String("--allow")) {
            const QString text = value();
            refuseLeadingZero(QStringLiteral("--allow"), text, text);
            const std::optional<AllowList::Range> range = AllowList::parseRange(text);
            if (!range)
                throw TolvaneError(
                    QStringLiteral("--allow %1: give an address range such as 192.168.1.0/24 or fe80::/10")
                        .arg(quotedText(text)));
            if (!allowGiven)
                options.allowed = AllowList();
            allowGiven = true;
            options.allowed.add(*range);
        } else if (name == QLatin1String("--trust")) {
            const QString text = value();
            const std::optional<AllowList::Range> single = AllowList::parseRange(text);
            if (text.contains(QLatin1Char('/')) || !single)
                throw TolvaneError(
                    QStringLiteral("--trust %1: give one address, such as 192.168.1.23").arg(text));
            options.trusted << QHostAddress(text.trimmed());
        } else if (name == QLatin1String("--max-rate")) {
            const QString text = value();
            bool ok = false;
            options.wordsPerSecond = text.toInt(&ok);
            if (!ok || options.wordsPerSecond < 0 || !text.at(0).isDigit())
                throw TolvaneError(
                    QStringLiteral("--max-rate %1: give the words a second, or 0 for no limit").arg(text));
        } else if (argument == QLatin1String("--no-window")) {
            options.noWindow = true;
        } else if (name == QLatin1String("--web")) {
            parseListenAddress(value(), options.webAddress, options.webPort, name);
            options.webGiven = true;
        } else if (argument == QLatin1String("--no-web")) {
            options.web = false;
        } else if (argument == QLatin1String("--pair")) {
            options.pair = true;
        } else if (name == QLatin1String("--key-maker")) {
            const QString text = value();
            const std::optional<KeyRoute> route = keyRouteNamed(text.toStdString());
            if (!route)
                throw TolvaneError(QStringLiteral("--key-maker %1: give xtest, portal or virtual-keyboard")
                                       .arg(quotedText(text)));
            options.keyMaker = *route;
        } else if (argument == QLatin1String("--dry-run")) {
            options.dryRun = true;
        } else if (argument == QLatin1String("--print-config")) {
            options.printConfig = true;
        } else if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            options.help = true;
        } else if (argument == QLatin1String("--version")) {
            options.version = true;
        } else {
            throw TolvaneError(QStringLiteral("unknown option %1; see --help").arg(quotedText(argument)));
        }
    }
    if (!options.webGiven)
        options.webAddress = options.address;
    if (options.pair && !options.web)
        throw TolvaneError(
            QStringLiteral("--pair pairs a phone with the browser remote, which --no-web turns off"));
    return options;
}

QString receiverHelpText()
{
    return QStringLiteral(
               "Usage: tolvane-receiver [OPTION]...\n"
               "Listens for Tolvane, the remote control, and turns each of its buttons into a key or a\n"
               "window change on this computer, for the presentation program in front. With a\n"
               "display it shows a window and a tray icon; without one, or with --no-window, it\n"
               "runs on the console and logs there.\n"
               "\n"
               "  --listen ADDRESS:PORT  listen there, not on port 50001 of every address;\n"
               "                         [ADDRESS]:PORT for IPv6, *:PORT or [::]:PORT for every\n"
               "                         address (IPv4 and IPv6), 0.0.0.0:PORT for every IPv4 one\n"
               "  --allow RANGE          let only peers in this range connect, such as\n"
               "                         192.168.1.0/24, 10.1.2.3 or fe80::/10; may be repeated,\n"
               "                         and replaces the default: loopback, link-local, the\n"
               "                         private ranges (10/8, 172.16/12, 192.168/16, fc00::/7)\n"
               "                         and the networks this computer is on\n"
               "  --trust ADDRESS        let the remote at this address steer; may be repeated, and\n"
               "                         adds to the [Trusted] remotes of the settings file\n"
               "  --max-rate WORDS       at most this many words a second from one remote, a short\n"
               "                         burst allowed (default 20; 0 for no limit); the rest is\n"
               "                         dropped and logged once a second\n"
               "  --no-window            stay on the console, without the window and the tray icon\n"
               "  --web ADDRESS:PORT     serve the browser remote there, not on port 50002 of the\n"
               "                         --listen address; a phone on the network opens it\n"
               "  --no-web               no browser remote\n"
               "  --pair                 print the address that pairs a phone, and its QR code, each\n"
               "                         time a new one is made (it holds the one-time secret)\n"
               "  --key-maker ROUTE      make the keys through xtest (X11), portal (the desktop's\n"
               "                         RemoteDesktop portal: GNOME, KDE Plasma) or\n"
               "                         virtual-keyboard (sway), not the one chosen for the session\n"
               "  --dry-run              log what each button would do, and do nothing\n"
               "  --print-config         show what each button does, as a settings file, and stop\n"
               "  --help                 show this help and stop\n"
               "  --version              show the version and stop\n"
               "\n"
               "What the buttons do is read from %1\n"
               "(section [Buttons], one line per button, e.g. \"Slower=Ctrl+Shift+Left\"); an empty\n"
               "value does nothing, and a button that is not there keeps its default. A section\n"
               "[Program NAME] changes buttons for one program only, found by its window class\n"
               "(X11) or program file (Windows); --print-config shows the built-in ones.\n"
               "A value is a key with any of Ctrl+, Alt+, Shift+ and Meta+ before it, or one of\n"
               "\"Minimize window\", \"Maximize window\" and \"Normal window\". Keys: %2.\n"
               "\n"
               "One remote at a time: a trusted connection replaces the one before. The window asks\n"
               "about a remote it does not know, and holds it, its words dropped, until it is let in;\n"
               "\"Always\" keeps it in the [Trusted] section (Remotes=ADDRESS ADDRESS ...). Without\n"
               "the window only trusted remotes steer, or, with none trusted at all, any allowed peer.\n"
               "Trust is by address: it keeps out a guest on the same network, not someone who can\n"
               "take over a trusted address. Nothing is ever sent back, and nothing but the twelve\n"
               "words does anything.\n"
               "\n"
               "Exit status: 0 stopped by Ctrl+C, SIGTERM or SIGHUP, 1 an unexpected failure, 2 a wrong\n"
               "command line or settings file, 3 the port is taken or not allowed, 4 the address is\n"
               "not one of this computer's, 5 no way to make keys here (no X11 display, or it went away;\n"
               "the window stays open and says so instead).\n")
        .arg(buttonSettingsPath(), keyNameList());
}
