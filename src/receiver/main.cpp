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

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tolvane-receiver"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TOLVANE_RECEIVER_VERSION));

    ReceiverOptions options;
    ProgramBindings bindings;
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
    } catch (const TolvaneError &error) {
        return fail(2, error.description());
    }
    if (options.printConfig) {
        std::fputs(bindings.text(settingsPath, QFileInfo::exists(settingsPath)).toLocal8Bit(), stdout);
        return 0;
    }

    std::unique_ptr<KeyMaker> keys;
    try {
        keys = options.dryRun ? std::make_unique<DryRunKeyMaker>() : makeKeyMaker();
    } catch (const std::exception &error) {
        return fail(5, QString::fromLocal8Bit(error.what()));
    }

    Receiver receiver(options, bindings, *keys, logLine);
    try {
        receiver.listen();
    } catch (const ListenFailure &failure) {
        return fail(failure.exitStatus, failure.message);
    }
    stopOnSignals(&app, [](const char *signalName) {
        logLine(QStringLiteral("-"), QStringLiteral("stopping on %1").arg(QLatin1String(signalName)));
    });
    KeyMakerWatch watch(*keys);
    QObject::connect(&watch, &KeyMakerWatch::lost, &app, [](const QString &why) {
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
    printLine(stdout, QStringLiteral("Buttons from %1%2")
                          .arg(settingsPath, QFileInfo::exists(settingsPath)
                                                 ? QString()
                                                 : QStringLiteral(" (not there: the defaults)")));
    return app.exec();
}
