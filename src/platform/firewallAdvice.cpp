// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/FirewallCheck.h"

// Gives the text to show for a firewall state, or an empty string when there is nothing to tell,
// so a caller has to test for empty before showing it.
std::string firewallAdvice(FirewallState state)
{
    switch (state) {
    case FirewallState::PublicNetwork:
        return "Windows calls this network Public, so its firewall keeps phones and remotes away from "
               "Tolvane Receiver. On your own or a venue's trusted network, make it Private: Settings, "
               "Network & internet, this network's Properties, Private network.";
    case FirewallState::Blocked:
        return "Windows Defender Firewall blocks Tolvane Receiver, so phones and remotes cannot reach it. "
               "Allow it: Windows Security, Firewall & network protection, Allow an app through firewall, "
               "then tick Tolvane Receiver for Private networks (installing Tolvane again does the same).";
    // Unknown stays as silent as Open: a state that could not be established is no reason to send
    // the user into the system's settings.
    case FirewallState::Open:
    case FirewallState::Unknown:
        break;
    }
    return {};
}
