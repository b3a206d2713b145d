// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/LoginStart.h"

#include <string>

// A value under HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Run,
// which Windows starts at login. Qt-free, on advapi32.
class RunKeyLoginStart final : public LoginStart
{
  public:
    // valueName in UTF-8, such as "Tolvane Receiver".
    explicit RunKeyLoginStart(std::string valueName);

    bool isOn() const override;
    void turnOn(const std::string &program) override;
    void turnOff() override;

  private:
    std::string valueName;
};
