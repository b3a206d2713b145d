// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The receiver is a console program, so that its log shows in a command
// prompt. Started from the Start menu, Windows gives it a console of its
// own; with the window that console is only in the way, and is let go.
// A console shared with a command prompt stays.
void detachOwnConsole();
