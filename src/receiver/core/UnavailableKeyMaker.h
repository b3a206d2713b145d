// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/KeyMaker.h"

#include <stdexcept>
#include <string>

// Where no keys can be made (a Wayland session without X11), the window
// still opens and says why; each press fails with that reason.
class UnavailableKeyMaker final : public KeyMaker
{
  public:
    explicit UnavailableKeyMaker(std::string reason)
        : why(std::move(reason))
    {
    }
    void press(const KeyStroke &) override { throw std::runtime_error(why); }
    void changeWindow(WindowAction) override { throw std::runtime_error(why); }

  private:
    std::string why;
};
