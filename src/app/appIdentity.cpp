#include "app/appIdentity.h"

#include <appIdentityConfig.h>

#include <QApplication>
#include <QIcon>

void applyAppIdentity()
{
    QCoreApplication::setApplicationName(QStringLiteral(TOLVANE_TITLE));
    QCoreApplication::setApplicationVersion(QStringLiteral(TOLVANE_VERSION));
    // No display name: Qt would append it to every window and box title.
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/tolvane.xpm")));
}
