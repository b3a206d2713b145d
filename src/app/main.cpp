// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/answerCommandLine.h"
#include "app/appIdentity.h"
#include "app/frmMain.h"
#include "platform/MessageDisplay.h"
#include "platform/SettingsStore.h"
#include "platform/TcpClient.h"
#include "platform/make/makePlatform.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // Runs ahead of QApplication, so its work cannot count on a GUI being there.
    answerCommandLine(argc, argv);
    QApplication app(argc, argv);
    applyAppIdentity();

    // The window works through references to these objects, so they must live in main() until
    // exec() has returned.
    const std::unique_ptr<SettingsStore> settings = makeUserSettings();
    const std::unique_ptr<MessageDisplay> messages = makeMessageDisplay();
    const PlatformBindings bindings = makePlatform();

    auto *window = new frmMain(makeTcpClient(), bindings.with(*settings, *messages));
    // Closing the window deletes it, so main() must not delete it too.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    return app.exec();
}
