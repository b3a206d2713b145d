#include "app/appIdentity.h"
#include "app/frmMain.h"
#include "platform/NoRegistry.h"
#include "platform/QtFileTest.h"
#include "platform/QtMessageDisplay.h"
#include "platform/QtProgramStart.h"
#include "platform/QtSettingsStore.h"
#include "platform/QtTcpClient.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    applyAppIdentity();

    QtSettingsStore settings;
    QtMessageDisplay messages;
    NoRegistry registry;
    QtFileTest files;
    QtProgramStart programs;
    const Platform platform{settings, messages, registry, files, programs};

    auto *window = new frmMain(std::make_unique<QtTcpClient>(), platform);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    return app.exec();
}
