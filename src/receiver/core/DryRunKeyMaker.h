// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/KeyMaker.h"

// For --dry-run: makes nothing. The receiver's log says what would have been made.
class DryRunKeyMaker final : public KeyMaker
{
  public:
    void press(const KeyStroke &) override {}
    void changeWindow(WindowAction) override {}
};
