// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/ScreenCapture.h"

#include <QRect>

class QScreen;

// The screen through Qt's own grab, the program in front through the
// system: the active window on X11, the foreground window on Windows.
// Needs a QGuiApplication.
class QtScreenCapture : public ScreenCapture
{
  public:
    QImage grab() override;
    FrontWindow front() override;

  private:
    // The front window's place on the screens; empty where none is known.
    QRect frontPlace();
    QScreen *frontScreen();
};
