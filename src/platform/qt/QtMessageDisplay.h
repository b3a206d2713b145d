// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/MessageDisplay.h"

class QWidget;

class QtMessageDisplay final : public MessageDisplay
{
  public:
    void show(const QString &prompt, MessageIcon icon, const QString &title = QString()) override;
};
