// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/appIdentity.h"

#include "ui/pictures.h"
#include "ui/windowsFont.h"

#include <appIdentityConfig.h>

#include <QApplication>

void applyAppIdentity()
{
    QCoreApplication::setApplicationName(QStringLiteral(TOLVANE_TITLE));
    QCoreApplication::setApplicationVersion(QStringLiteral(TOLVANE_VERSION));
    // No display name: Qt would append it to every window and box title.
    // The desktop entry's name, by which a Wayland desktop finds the icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("tolvane"));
    useStyleWithDeferredPictures();
    useSansSerifDefaultFont();
    QApplication::setWindowIcon(programIcon());
}
