// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The console as the receiver's mode wants it, once its window (if any) is
// shown: on Windows a console of the program's own is in the way of the
// window and is let go, while one shared with a command prompt stays; the
// console mode keeps it for its log. Nothing to do elsewhere.
void settleConsole(bool window);
