// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/core/ReceiverRig.h"

#include "receiver/core/keyNames.h"

#include <algorithm>

namespace {

// Runs the receiver under test inside the test's process and gives the test remotes to talk to it.
// start() joins the options, a key maker and the trust list into a listening receiver,
// connectFrom() opens real sockets to it, and the receiver reports back through log(), whose lines
// logCount() and logText() read. With no port given, connectFrom() asks the receiver for its port,
// so start() must have come first.
bool isEveryAddress(const QHostAddress &address)
{
    return address == QHostAddress::Any || address == QHostAddress::AnyIPv4
           || address == QHostAddress::AnyIPv6;
}

// Where a remote from that address reaches a receiver on every address.
QHostAddress loopbackFor(const QHostAddress &from, const QHostAddress &listening)
{
    const bool v6 = listening == QHostAddress::AnyIPv6
                    || (listening == QHostAddress::Any && from.protocol() == QAbstractSocket::IPv6Protocol);
    return QHostAddress(v6 ? QHostAddress::LocalHostIPv6 : QHostAddress::LocalHost);
}

} // namespace

ReceiverRig::ReceiverRig()
{
    options.address = QHostAddress::LocalHost;
    options.port = 0;
}

// receiver is the last member declared, so it goes first, while the keys, log and folder still
// exist.
ReceiverRig::~ReceiverRig() = default;

QString ReceiverRig::settingsPath() const
{
    return folder.filePath(QStringLiteral("tolvane-receiver.conf"));
}

// The one place that makes a receiver and starts it.
void ReceiverRig::start()
{
    // Assignment alone would construct the new receiver while the old one still lived.
    receiver.reset();
    receiver =
        std::make_unique<Receiver>(options, defaultButtonActions(), otherKeys ? *otherKeys : keys,
                                   [this](const QString &peer, const QString &text) { log(peer, text); });
    TrustList trust(settingsPath());
    for (const QHostAddress &address : std::as_const(options.trusted))
        trust.addGiven(address);
    // Trust is in place before the first remote can connect.
    receiver->setTrust(trust, asking);
    receiver->listen();
}

std::unique_ptr<QTcpSocket> ReceiverRig::connectFrom(const QHostAddress &from, const QHostAddress &to,
                                                     quint16 port) const
{
    auto socket = std::make_unique<QTcpSocket>();
    // A failed bind only warns; the connection then goes out from an address that the system
    // picks.
    if (!from.isNull() && !socket->bind(from))
        qWarning("cannot bind %s: %s", qPrintable(from.toString()), qPrintable(socket->errorString()));
    QHostAddress target = to;
    if (target.isNull())
        target = isEveryAddress(options.address) ? loopbackFor(from, options.address) : options.address;
    socket->connectToHost(target, port != 0 ? port : receiver->port());
    if (!socket->waitForConnected(5000))
        qWarning("not connected to %s: %s", qPrintable(target.toString()), qPrintable(socket->errorString()));
    return socket;
}

QStringList ReceiverRig::madeTexts() const
{
    QStringList texts;
    // Reads only the fake, so strokes sent to otherKeys do not show here.
    for (const FakeKeyMaker::Made &made : keys.made)
        texts << (made.isKey ? keyStrokeText(made.stroke)
                             : QStringLiteral("window %1").arg(static_cast<int>(made.window)));
    return texts;
}

int ReceiverRig::logCount(const QString &part) const
{
    return static_cast<int>(std::count_if(logLines.cbegin(), logLines.cend(),
                                          [&](const QString &line) { return line.contains(part); }));
}

QString ReceiverRig::logText() const
{
    return logLines.join(QLatin1Char('\n'));
}

void ReceiverRig::log(const QString &peer, const QString &text)
{
    logLines << peer + QLatin1String("  ") + text;
}
