// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/TolvaneError.h"
#include "platform/make/makeKeyMaker.h"
#if defined(_WIN32)
#include "platform/win32/attachParentConsole.h"
#endif
#include "receiver/core/addressesToType.h"
#include "receiver/core/DryRunKeyMaker.h"
#include "receiver/core/KeyMakerWatch.h"
#include "receiver/core/ProgramBindings.h"
#include "receiver/core/Receiver.h"
#include "receiver/core/ReceiverOptions.h"
#include "receiver/core/stopOnSignals.h"
#include "receiver/core/TrustList.h"
#include "receiver/window/frmReceiver.h"
#include "receiver/window/runReceiverWindow.h"
#if defined(TOLVANE_WEB_REMOTE)
#include "receiver/web/PhonePairing.h"
#include "receiver/web/WebRemote.h"
#endif

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QNetworkInterface>
#include <QStringList>
#include <cstdio>
#include <memory>

namespace {

// A log that nobody reads any more (its reader went away) must not end us.
void printLine(std::FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
    std::clearerr(stream);
}

int fail(int status, const QString &message)
{
    printLine(stderr, QStringLiteral("tolvane-receiver: ") + message);
    return status;
}

void logLine(const QString &peer, const QString &text)
{
    printLine(stdout, QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))
                          + QStringLiteral("  ") + peer + QStringLiteral("  ") + text);
}

// What the trusted list means for whoever reads the start-up lines.
QString trustText(const Receiver &receiver)
{
    if (receiver.openToAll())
        return QStringLiteral("Trusted remotes: none given, so any allowed peer may steer, and a new one "
                              "replaces the one before; --trust ADDRESS lets only that remote in");
    return QStringLiteral("Trusted remotes: %1; any other is turned away (there is no window to ask in)")
        .arg(receiver.trust().remotes().join(QStringLiteral(", ")));
}

#if defined(TOLVANE_WEB_REMOTE)
// The browser remote, the second door, for the console and the window alike.
struct WebDoor
{
    std::unique_ptr<PhonePairing> pairing;
    std::unique_ptr<WebRemote> web;
};

// Throws ListenFailure with the exit status when the receiver cannot go on.
void openWebDoor(const ReceiverOptions &options, Receiver &receiver, WebDoor &door)
{
    if (!options.web)
        return;
    try {
        door.pairing = std::make_unique<PhonePairing>(PhonePairing::defaultPath());
    } catch (const TolvaneError &error) {
        throw ListenFailure{2, error.description()};
    }
    door.web = std::make_unique<WebRemote>(
        options.webAddress, options.webPort, options.allowed, *door.pairing,
        [&receiver](const QString &source, std::size_t row) { receiver.press(source, row); }, logLine);
    try {
        door.web->listen();
    } catch (const ListenFailure &failure) {
        if (options.webGiven)
            throw;
        // Its default port taken need not keep the remote's own door shut.
        printLine(stderr, QStringLiteral("tolvane-receiver: %1; going on without it").arg(failure.message));
        door.web.reset();
    }
    if (door.web && options.pair) {
        // A Windows console may not have the half blocks in its code page.
#if defined(Q_OS_WIN)
        constexpr bool asciiOnly = true;
#else
        constexpr bool asciiOnly = false;
#endif
        WebRemote *web = door.web.get();
        const auto printPairing = [web]() { printLine(stdout, web->pairingText(asciiOnly)); };
        QObject::connect(door.pairing.get(), &PhonePairing::secretChanged, web, printPairing);
        printPairing();
    }
}
#endif

} // namespace

int main(int argc, char *argv[])
{
#if defined(Q_OS_LINUX)
    // Without TZ the C library looks at /etc/localtime again for each log
    // line's time stamp; naming it, it reads the zone once.
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", ":/etc/localtime");
#endif
#if defined(_WIN32)
    attachParentConsole();
#endif
    const bool window = wantsWindow(argc, argv);
    const std::unique_ptr<QCoreApplication> app =
        window ? makeWindowApplication(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tolvane-receiver"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TOLVANE_RECEIVER_VERSION));

    ReceiverOptions options;
    ProgramBindings bindings;
    TrustList trust;
    const QString settingsPath = buttonSettingsPath();
    try {
        options = parseReceiverOptions(QCoreApplication::arguments());
        if (options.help) {
            printLine(stdout, receiverHelpText());
            return 0;
        }
        if (options.version) {
            printLine(stdout, QStringLiteral("tolvane-receiver " TOLVANE_RECEIVER_VERSION));
            return 0;
        }
        bindings = ProgramBindings::read(settingsPath);
        trust = TrustList(settingsPath);
        for (const QHostAddress &address : options.trusted)
            trust.addGiven(address);
    } catch (const TolvaneError &error) {
        return fail(2, error.description());
    }
    if (options.printConfig) {
        std::fputs(bindings.text(settingsPath, QFileInfo::exists(settingsPath)).toLocal8Bit(), stdout);
        return 0;
    }

#if !defined(TOLVANE_WEB_REMOTE)
    if (options.webGiven || options.pair)
        return fail(2, QStringLiteral("this receiver is built without the browser remote"));
#endif

    if (window) {
#if defined(TOLVANE_WEB_REMOTE)
        WebDoor door;
        return runReceiverWindow(options, bindings, trust, logLine,
                                 [&options, &door](Receiver &receiver, frmReceiver &shown) {
                                     openWebDoor(options, receiver, door);
                                     if (door.web)
                                         shown.showBrowserRemote(*door.web, *door.pairing);
                                 });
#else
        return runReceiverWindow(options, bindings, trust, logLine, [](Receiver &, frmReceiver &) {});
#endif
    }

    std::unique_ptr<KeyMaker> keys;
    try {
        keys = options.dryRun ? std::make_unique<DryRunKeyMaker>() : makeKeyMaker();
    } catch (const std::exception &error) {
        return fail(5, QString::fromLocal8Bit(error.what()));
    }

    Receiver receiver(options, bindings, *keys, logLine);
    receiver.setTrust(trust, false);
    try {
        receiver.listen();
    } catch (const ListenFailure &failure) {
        return fail(failure.exitStatus, failure.message);
    }
#if defined(TOLVANE_WEB_REMOTE)
    WebDoor door;
    try {
        openWebDoor(options, receiver, door);
    } catch (const ListenFailure &failure) {
        return fail(failure.exitStatus, failure.message);
    }
    const std::unique_ptr<WebRemote> &web = door.web;
#endif

    stopOnSignals(app.get(), [](const char *signalName) {
        logLine(QStringLiteral("-"), QStringLiteral("stopping on %1").arg(QLatin1String(signalName)));
    });
    KeyMakerWatch watch(*keys);
    QObject::connect(&watch, &KeyMakerWatch::lost, app.get(), [](const QString &why) {
        logLine(QStringLiteral("-"), QStringLiteral("stopping: %1; no key can be made any more").arg(why));
        QCoreApplication::exit(5);
    });

    printLine(stdout, QStringLiteral("tolvane-receiver %1 listening on port %2%3")
                          .arg(QCoreApplication::applicationVersion())
                          .arg(receiver.port())
                          .arg(options.dryRun ? QStringLiteral(", dry run: no key is made") : QString()));
    printLine(stdout, QStringLiteral("Type into Tolvane the address %1 and the port %2")
                          .arg(addressesToType(receiver.address(), QNetworkInterface::allAddresses()))
                          .arg(receiver.port()));
#if defined(TOLVANE_WEB_REMOTE)
    if (web)
        printLine(stdout, QStringLiteral("Browser remote on port %1: open %2 on a phone; %3")
                              .arg(web->port())
                              .arg(web->pageAddress(),
                                   options.pair ? QStringLiteral("pair it with the address or QR code above")
                                                : QStringLiteral("pair it first (--pair shows how)")));
#endif
    printLine(stdout, QStringLiteral("Allowed to connect: %1").arg(options.allowed.text()));
    for (const QString &range : options.allowed.everyoneRanges())
        printLine(stdout, QStringLiteral("Every %1 address may connect (--allow %2), from anywhere, the "
                                         "internet too")
                              .arg(range.contains(QLatin1Char(':')) ? QStringLiteral("IPv6 and IPv4")
                                                                    : QStringLiteral("IPv4"),
                                   range));
    printLine(stdout, trustText(receiver));
    printLine(stdout, QStringLiteral("Buttons from %1%2")
                          .arg(settingsPath, QFileInfo::exists(settingsPath)
                                                 ? QString()
                                                 : QStringLiteral(" (not there: the defaults)")));
    return QCoreApplication::exec();
}
