// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/KeyMaker.h"

#include <QJsonObject>
#include <QString>
#include <string>
#include <vector>

// Window changes on sway, through its IPC socket ($SWAYSOCK): Maximize is
// full screen, Minimize moves the window to the scratchpad, and Normal
// brings that window back into the tiling (or leaves full screen).
class SwayWindows
{
  public:
    // Throws std::runtime_error, and changes nothing, when no program's
    // window is in front or sway cannot be asked.
    void change(WindowAction action);
    // The app_id of the window in front (a native Wayland program), or its
    // X11 class and instance under Xwayland; empty when none.
    std::vector<std::string> programInFront();

  private:
    // The focused window of a program, or an empty object.
    QJsonObject focusedWindow();
    void run(const QString &command);

    // The window that Minimize put away, for Normal to bring back; 0: none.
    qint64 minimized = 0;
};
