// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/make/makeFirewallCheck.h"

#if defined(_WIN32)
#include "platform/win32/WindowsFirewallCheck.h"
#endif

namespace {

// On Linux the firewall is the administrator's: nothing to tell the user.
class UnaskedFirewallCheck : public FirewallCheck
{
  public:
    FirewallState stateFor(const std::string &) const override { return FirewallState::Unknown; }
};

} // namespace

std::unique_ptr<FirewallCheck> makeFirewallCheck()
{
#if defined(_WIN32)
    return std::make_unique<WindowsFirewallCheck>();
#else
    return std::make_unique<UnaskedFirewallCheck>();
#endif
}
