// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/LoginStart.h"

#include <QString>

// An entry in $XDG_CONFIG_HOME/autostart, which the desktops of freedesktop.org
// start at login.
class XdgLoginStart final : public LoginStart
{
  public:
    // name: the entry's file name without ".desktop"; title: its Name=.
    XdgLoginStart(const QString &name, const QString &title, const QString &icon);

    bool isOn() const override;
    void turnOn(const std::string &program) override;
    void turnOff() override;

    QString entryPath() const;

  private:
    QString name;
    QString title;
    QString icon;
};
