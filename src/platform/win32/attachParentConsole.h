// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The receiver is a windowed program, so that no console flashes up when
// it is started from the Start menu or at login. Started from a command
// prompt, it writes its log there: to the console of the program that
// started it. Output sent to a file or a pipe stays where it was sent.
// Called once, before the first log line, in both modes.
void attachParentConsole();
