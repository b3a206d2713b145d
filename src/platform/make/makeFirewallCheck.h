// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/FirewallCheck.h"

#include <memory>

// The firewall of this system: Windows Defender Firewall on Windows; none
// that is asked elsewhere (always Unknown).
std::unique_ptr<FirewallCheck> makeFirewallCheck();
