// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/TolvaneError.h"
#include "platform/make/makeKeyMaker.h"
#include "receiver/addressesToType.h"
#include "receiver/dryRunKeyMaker.h"
#include "receiver/keyMakerWatch.h"
#include "receiver/programBindings.h"
#include "receiver/receiver.h"
#include "receiver/receiverOptions.h"
#include "receiver/stopOnSignals.h"
#include "receiver/trustList.h"
#include "receiver/window/runReceiverWindow.h"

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

} // namespace

int main(int argc, char *argv[])
{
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

    if (window)
        return runReceiverWindow(options, bindings, trust, logLine);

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
