// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/KeyMaker.h"

// KeyMaker on Windows: keys through SendInput, window changes through
// ShowWindow on the foreground window. Qt-free.
class SendInputKeyMaker final : public KeyMaker
{
  public:
    void press(const KeyStroke &stroke) override;
    void changeWindow(WindowAction action) override;

  private:
    // The window that Minimize took away, for Normal to bring back.
    void *minimized = nullptr;
};
