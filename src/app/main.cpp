// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/answerCommandLine.h"
#include "app/appIdentity.h"
#include "app/frmMain.h"
#include "platform/qt/QtMessageDisplay.h"
#include "platform/qt/QtSettingsStore.h"
#include "platform/qt/QtTcpClient.h"
#include "platform/make/makePlatform.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    answerCommandLine(argc, argv);
    QApplication app(argc, argv);
    applyAppIdentity();

    QtSettingsStore settings;
    QtMessageDisplay messages;
    const PlatformBindings bindings = makePlatform();

    auto *window = new frmMain(std::make_unique<QtTcpClient>(), bindings.with(settings, messages));
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    return app.exec();
}
