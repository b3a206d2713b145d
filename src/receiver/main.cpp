// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/TolvaneError.h"
#include "platform/make/makeKeyMaker.h"
#include "receiver/buttonActions.h"
#include "receiver/dryRunKeyMaker.h"
#include "receiver/receiver.h"
#include "receiver/receiverOptions.h"
#include "receiver/stopOnSignals.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QNetworkInterface>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

void printLine(std::FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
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

// The addresses to type into the remote: this computer's own, the ones on
// the network first.
QString addressesToType(const Receiver &receiver)
{
    const QHostAddress bound = receiver.address();
    if (bound != QHostAddress(QHostAddress::Any) && bound != QHostAddress(QHostAddress::AnyIPv6)
        && bound != QHostAddress(QHostAddress::AnyIPv4))
        return plainAddress(bound).toString();
    const bool ipv4Only = bound == QHostAddress(QHostAddress::AnyIPv4);
    QStringList network;
    QStringList loopback;
    for (const QHostAddress &address : QNetworkInterface::allAddresses()) {
        if (ipv4Only && address.protocol() != QAbstractSocket::IPv4Protocol)
            continue;
        QHostAddress plain(address);
        plain.setScopeId(QString());
        (address.isLoopback() ? loopback : network) << plain.toString();
    }
    std::stable_partition(network.begin(), network.end(),
                          [](const QString &text) { return !text.contains(QLatin1Char(':')); });
    return (network + loopback).join(QStringLiteral(", "));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tolvane-receiver"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TOLVANE_RECEIVER_VERSION));

    ReceiverOptions options;
    ButtonActions actions;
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
        actions = readButtonActions(settingsPath);
    } catch (const TolvaneError &error) {
        return fail(2, error.description());
    }
    if (options.printConfig) {
        std::fputs(buttonSettingsText(actions, settingsPath, QFileInfo::exists(settingsPath)).toLocal8Bit(),
                   stdout);
        return 0;
    }

    std::unique_ptr<KeyMaker> keys;
    try {
        keys = options.dryRun ? std::make_unique<DryRunKeyMaker>() : makeKeyMaker();
    } catch (const std::exception &error) {
        return fail(5, QString::fromLocal8Bit(error.what()));
    }

    Receiver receiver(options, actions, *keys, logLine);
    try {
        receiver.listen();
    } catch (const ListenFailure &failure) {
        return fail(failure.exitStatus, failure.message);
    }
    stopOnSignals(&app, [](const char *signalName) {
        logLine(QStringLiteral("-"), QStringLiteral("stopping on %1").arg(QLatin1String(signalName)));
    });

    printLine(stdout, QStringLiteral("tolvane-receiver %1 listening on port %2%3")
                          .arg(QCoreApplication::applicationVersion())
                          .arg(receiver.port())
                          .arg(options.dryRun ? QStringLiteral(", dry run: no key is made") : QString()));
    printLine(stdout, QStringLiteral("Type into Tolvane the address %1 and the port %2")
                          .arg(addressesToType(receiver))
                          .arg(receiver.port()));
    printLine(stdout, QStringLiteral("Allowed to connect: %1").arg(options.allowed.text()));
    printLine(stdout, QStringLiteral("Buttons from %1%2")
                          .arg(settingsPath, QFileInfo::exists(settingsPath)
                                                 ? QString()
                                                 : QStringLiteral(" (not there: the defaults)")));
    return app.exec();
}
