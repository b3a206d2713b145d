// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/KeyMaker.h"

#include <QObject>
#include <QSocketNotifier>
#include <memory>

// Watches the key maker's connection (the one to the X server), so that its
// loss is noticed when it happens, not at the next word, which would be lost.
class KeyMakerWatch : public QObject
{
    Q_OBJECT

  public:
    explicit KeyMakerWatch(KeyMaker &keys, QObject *parent = nullptr);

  signals:
    // Once: the connection is gone, and why.
    void lost(const QString &why);

  private:
    void notifier_activated();

    KeyMaker &keys;
    std::unique_ptr<QSocketNotifier> notifier;
};
