// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The console for the receiver's log, before anything is written: on
// Windows, where the receiver is a windowed program (no console flashes up
// from the Start menu or at login), the console of the command prompt that
// started it, in both modes; output sent to a file or pipe stays there.
// Nothing to do elsewhere.
void settleConsole();
