// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/KeyMaker.h"

#include <memory>
#include <utility>

// A key maker whose binding can be replaced while those who hold it keep
// their reference: the one that says why no key can be made, replaced by
// a real one once the user allows it after all.
class ReplaceableKeyMaker final : public KeyMaker
{
  public:
    explicit ReplaceableKeyMaker(std::unique_ptr<KeyMaker> first)
        : inner(std::move(first))
    {
    }
    void replace(std::unique_ptr<KeyMaker> next) { inner = std::move(next); }

    void press(const KeyStroke &stroke) override { inner->press(stroke); }
    void changeWindow(WindowAction action) override { inner->changeWindow(action); }
    void beginBatch() override { inner->beginBatch(); }
    void endBatch() override { inner->endBatch(); }
    std::vector<std::string> programInFront() override { return inner->programInFront(); }
    int connectionHandle() const override { return inner->connectionHandle(); }
    void checkConnection() override { inner->checkConnection(); }

  private:
    std::unique_ptr<KeyMaker> inner;
};
