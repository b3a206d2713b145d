// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/MessageDisplay.h"
#include "platform/SettingsStore.h"
#include "platform/TolvaneError.h"

#include <QList>
#include <QMap>
#include <QStringList>
#include <functional>

// Records every box instead of showing it.
struct RecordingMessages final : MessageDisplay
{
    struct Shown
    {
        QString prompt;
        MessageIcon icon;
        QString title;
    };
    QList<Shown> shown;
    // Runs while the box would be open.
    std::function<void()> whileOpen;

    void show(const QString &prompt, MessageIcon icon, const QString &title) override
    {
        shown.append({prompt, icon, title});
        if (whileOpen)
            whileOpen();
    }
};

// An in-memory store that logs its writes into a shared log and can refuse
// to write one key, for what a real store cannot be made to do on cue.
struct LoggingSettingsStore final : SettingsStore
{
    explicit LoggingSettingsStore(QStringList &log)
        : log(log)
    {
    }

    QStringList &log;
    QMap<QString, QString> values;
    QString failWriting;

    QString ReadSetting(const QString &appName, const QString &section, const QString &key,
                        const QString &defaultText) override
    {
        return values.value(appName + '/' + section + '/' + key, defaultText);
    }

    void WriteSetting(const QString &appName, const QString &section, const QString &key,
                      const QString &text) override
    {
        log.append(QStringLiteral("WriteSetting(%1=%2)").arg(key, text));
        if (key == failWriting)
            throw TolvaneError(QStringLiteral("disk full"));
        values.insert(appName + '/' + section + '/' + key, text);
    }
};
