// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/ScreenCapture.h"

#include <QRect>
#include <memory>

class QScreen;

// The screen through Qt's own grab, the program in front through the
// system: the active window on X11, the foreground window on Windows.
// Needs a QGuiApplication.
// On X11 the DAMAGE extension tells whether anything has been drawn since
// the last grab, so a still screen costs no grab at all.
class QtScreenCapture : public ScreenCapture
{
  public:
    QtScreenCapture();
    ~QtScreenCapture() override;
    QtScreenCapture(const QtScreenCapture &) = delete;
    QtScreenCapture &operator=(const QtScreenCapture &) = delete;

    QImage grab() override;
    FrontWindow front() override;
    bool mayHaveChanged() override;
    QScreen *screen() override;

  private:
    // The front window's place on the screens; empty where none is known.
    QRect frontPlace();

    // A connection of its own that hears of the drawing; null without one.
    struct Damage;
    std::unique_ptr<Damage> damage;
};
