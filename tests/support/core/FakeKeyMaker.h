// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/KeyMaker.h"

#include <QList>
#include <stdexcept>

// Records the keys and window changes that it is asked for, and how they
// would leave for the display; can be told to refuse them as a display
// without that key would.
class FakeKeyMaker final : public KeyMaker
{
  public:
    struct Made
    {
        bool isKey;
        KeyStroke stroke;
        WindowAction window;
    };

    void press(const KeyStroke &stroke) override
    {
        if (refuse)
            throw std::runtime_error("the keyboard map has no key for that");
        made.append({true, stroke, WindowAction::Normal});
        if (batches > 0)
            ++inBatch;
        else
            sends.append(1);
    }
    void beginBatch() override
    {
        if (batches++ == 0)
            inBatch = 0;
    }
    void endBatch() override
    {
        if (batches > 0 && --batches == 0 && inBatch > 0)
            sends.append(inBatch);
    }
    void changeWindow(WindowAction action) override
    {
        if (refuse)
            throw std::runtime_error("no window is active");
        made.append({false, KeyStroke{Key::Space, 0}, action});
    }

    QList<Made> made;
    // The keys of each write to the display: one each outside a batch, all
    // of a batch's together at its end.
    QList<int> sends;
    bool refuse = false;

  private:
    int batches = 0;
    int inBatch = 0;
};
