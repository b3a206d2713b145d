// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>

// Starts a program when the user logs in: an autostart entry of the desktop
// on Linux, the Run key on Windows. Plain C++: the Win32 binding is Qt-free.
// Nothing is turned on but by turnOn().
class LoginStart
{
  public:
    virtual ~LoginStart() = default;

    virtual bool isOn() const = 0;
    // program: the full path of the program to start, without arguments.
    // Both throw std::runtime_error with a description for the user.
    virtual void turnOn(const std::string &program) = 0;
    virtual void turnOff() = 0;
};
