// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Hands the program's title and version, fixed by the build, to Qt, where
// the settings store and the About window read them; sets the program's icon
// and a style that reads no picture file before it is drawn. Call it before
// the first window is made.
void applyAppIdentity();
