// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "Fakes.h"
#include "app/frmMain.h"
#include "platform/qt/NoRegistry.h"
#include "platform/TcpClient.h"
#include "platform/make/makePlatform.h"

#include <QLineEdit>
#include <QPushButton>
#include <memory>

// A main window wired to the given store and socket, with its boxes recorded
// unless real ones are asked for.
struct MainWindowRig
{
    RecordingMessages messages;
    PlatformBindings bindings = withoutRegistry(makePlatform());
    Platform platform;
    std::unique_ptr<frmMain> window;

    MainWindowRig(SettingsStore &settings, std::unique_ptr<TcpClient> socket,
                  MessageDisplay *realMessages = nullptr)
        : platform(bindings.with(settings, realMessages ? *realMessages : messages))
        , window(std::make_unique<frmMain>(std::move(socket), platform))
    {
    }

    // On Windows the machine's own system-information tool would start.
    static PlatformBindings withoutRegistry(PlatformBindings bindings)
    {
        bindings.registry = std::make_unique<NoRegistry>();
        return bindings;
    }

    QPushButton *button(const QString &name) const { return window->findChild<QPushButton *>(name); }
    QLineEdit *textBox(const QString &name) const { return window->findChild<QLineEdit *>(name); }
    QPushButton *command(int number) const { return button(QStringLiteral("Command%1").arg(number)); }

    // Which of Command1 to Command12 are enabled, as a run of 0 and 1.
    QString commandsEnabled() const
    {
        QString states;
        for (int number = 1; number <= 12; ++number)
            states += command(number)->isEnabled() ? u'1' : u'0';
        return states;
    }
};

inline const QString allCommandsEnabled = QStringLiteral("111111111111");
inline const QString noCommandEnabled = QStringLiteral("000000000000");
