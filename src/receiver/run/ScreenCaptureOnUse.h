// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/ScreenCapture.h"
#include "platform/make/makeScreenCapture.h"

#include <memory>

// The system's look at the screen, made the first time it is asked for:
// its own connection to the display waits for a phone that looks, instead
// of keeping the window from its first paint.
class ScreenCaptureOnUse : public ScreenCapture
{
  public:
    QImage grab() override { return made().grab(); }
    FrontWindow front() override { return made().front(); }
    QScreen *screen() override { return made().screen(); }
    bool mayHaveChanged() override { return made().mayHaveChanged(); }

  private:
    ScreenCapture &made()
    {
        if (!capture)
            capture = makeScreenCapture();
        return *capture;
    }

    std::unique_ptr<ScreenCapture> capture;
};
