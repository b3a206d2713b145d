// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "receiver/run/WebDoor.h"

#include "platform/TolvaneError.h"

// A receiver built without the browser remote: asking for it is an error
// of the command line, and otherwise there is nothing to open.
struct WebDoor::Parts
{
};

void WebDoor::check(const ReceiverOptions &options)
{
    if (options.webGiven || options.pair)
        throw TolvaneError(QStringLiteral("this receiver is built without the browser remote"));
}

WebDoor::WebDoor() = default;
WebDoor::~WebDoor() = default;

void WebDoor::open(const ReceiverOptions &, Receiver &, const Receiver::LogLine &, const Print &,
                   const Print &)
{
}

bool WebDoor::isOpen() const
{
    return false;
}

QString WebDoor::startLine(const ReceiverOptions &) const
{
    return QString();
}

void WebDoor::showIn(frmReceiver &) {}

void WebDoor::close() {}
