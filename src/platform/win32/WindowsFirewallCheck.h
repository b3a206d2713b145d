// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/FirewallCheck.h"

// Windows Defender Firewall, asked through its COM interface (INetFwPolicy2):
// the profiles of the networks in use, whether the firewall is on in them,
// and the inbound rules that name the program.
class WindowsFirewallCheck : public FirewallCheck
{
  public:
    FirewallState stateFor(const std::string &program) const override;
};
