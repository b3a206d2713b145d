// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/KeyMaker.h"

// KeyMaker on Windows: keys through SendInput, play and pause as the
// distinct commands WM_APPCOMMAND has for them, window changes through
// ShowWindow on the foreground window of a program. Qt-free.
class SendInputKeyMaker final : public KeyMaker
{
  public:
    void press(const KeyStroke &stroke) override;
    void changeWindow(WindowAction action) override;
    // The program file's name, as "POWERPNT.EXE".
    std::vector<std::string> programInFront() override;

  private:
    // The window that Minimize took away, for Normal to bring back.
    void *minimized = nullptr;
};
