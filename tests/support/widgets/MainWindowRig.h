// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "app/frmMain.h"
#include "platform/TcpClient.h"
#include "platform/make/makePlatform.h"
#include "support/core/Fakes.h"
#include "support/widgets/FakeTcpClient.h"

#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <memory>

// A main window wired to a store and a socket, with its boxes recorded
// unless real ones are asked for. Without a store and a socket of the test's
// own it makes its own: an in-memory store and a fake socket that both write
// into the rig's call log.
struct MainWindowRig
{
    // Keys as "Tolvane/Settings/Remote IP".
    using StoredSettings = QMap<QString, QString>;

    explicit MainWindowRig(MessageDisplay *realMessages = nullptr, const StoredSettings &stored = {});
    MainWindowRig(SettingsStore &settings, std::unique_ptr<TcpClient> socket,
                  MessageDisplay *realMessages = nullptr);

    // Every call to the rig's own store and socket, in order.
    QStringList log;
    LoggingSettingsStore ownSettings{log};
    // The rig's own socket, owned by the window; null when the test gave one.
    FakeTcpClient *socket = nullptr;
    RecordingMessages messages;
    PlatformBindings bindings;
    Platform platform;
    std::unique_ptr<frmMain> window;

    QPushButton *button(const QString &name) const { return window->findChild<QPushButton *>(name); }
    QLineEdit *textBox(const QString &name) const { return window->findChild<QLineEdit *>(name); }
    QPushButton *command(int number) const { return button(QStringLiteral("Command%1").arg(number)); }

    // Which of Command1 to Command12 are enabled, as a run of 0 and 1.
    QString commandsEnabled() const;

  private:
    std::unique_ptr<TcpClient> makeOwnSocket();
};

inline const QString allCommandsEnabled = QStringLiteral("111111111111");
inline const QString noCommandEnabled = QStringLiteral("000000000000");
