// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>

// What the system's firewall does with connections to a program, as far as
// the system tells: Windows Defender Firewall on Windows; on Linux nothing
// is asked (Unknown). Plain C++: the Win32 binding is Qt-free.
enum class FirewallState {
    Unknown,       // the system cannot tell, or has no firewall we know
    Open,          // this network's profile lets the program be reached
    PublicNetwork, // the network is one Windows calls Public, and our rule leaves it out
    Blocked,       // the firewall is on and blocks the program, or allows it nowhere here
};

class FirewallCheck
{
  public:
    virtual ~FirewallCheck() = default;

    // program: the full path of the program that listens. Never throws:
    // what cannot be read is Unknown.
    virtual FirewallState stateFor(const std::string &program) const = 0;
};

// What the receiver's window says about it, in plain words, with what to
// do; empty where there is nothing to say (Open, Unknown).
std::string firewallAdvice(FirewallState state);
