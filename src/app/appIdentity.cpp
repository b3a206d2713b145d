#include "app/appIdentity.h"

#include "ui/pictures.h"

#include <appIdentityConfig.h>

#include <QApplication>

void applyAppIdentity()
{
    QCoreApplication::setApplicationName(QStringLiteral(TOLVANE_TITLE));
    QCoreApplication::setApplicationVersion(QStringLiteral(TOLVANE_VERSION));
    // No display name: Qt would append it to every window and box title.
    useStyleWithDeferredPictures();
    QApplication::setWindowIcon(programIcon());
}
