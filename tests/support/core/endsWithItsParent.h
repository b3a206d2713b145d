// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

class QProcess;

// Makes a process that the test is about to start end with the test, however
// the test ends (killed, aborted, timed out): on Linux the system stops it
// when its parent is gone. Elsewhere only the test's own clean-up stops it.
void endsWithItsParent(QProcess &process);
