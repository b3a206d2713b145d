// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

enum class MessageIcon { None, Critical, Exclamation, Information };

// A modal box with a single OK button; returns when the user dismisses it.
class MessageDisplay
{
  public:
    virtual ~MessageDisplay() = default;

    // An empty title shows the application's title.
    virtual void show(const QString &prompt, MessageIcon icon, const QString &title = QString()) = 0;
};
