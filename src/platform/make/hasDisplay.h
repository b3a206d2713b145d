// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Whether this session has a display that a window can be shown on: always
// on Windows; elsewhere an X11 or a Wayland display named in the
// environment (not so over ssh, or under systemd without a session).
bool hasDisplay();
