// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "receiver/core/KeyMakerWatch.h"

#include <exception>

// Ties the key maker's connection to the event loop: when its handle turns readable the connection
// is checked, and an exception from that becomes the lost signal. A negative handle means nothing
// is watched.
KeyMakerWatch::KeyMakerWatch(KeyMaker &keys, QObject *parent)
    : QObject(parent)
    , keys(keys)
{
    const int handle = keys.connectionHandle();
    if (handle < 0)
        return;
    notifier = std::make_unique<QSocketNotifier>(handle, QSocketNotifier::Read);
    connect(notifier.get(), &QSocketNotifier::activated, this, &KeyMakerWatch::notifier_activated);
}

void KeyMakerWatch::notifier_activated()
{
    try {
        keys.checkConnection();
    } catch (const std::exception &error) {
        // A closed connection stays readable, so the notifier would otherwise fire without end.
        notifier->setEnabled(false);
        emit lost(QString::fromLocal8Bit(error.what()));
    }
}
