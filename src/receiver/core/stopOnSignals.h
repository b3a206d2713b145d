// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>

// Quits the event loop on Ctrl+C, SIGTERM and SIGHUP (on Windows: Ctrl+C, Ctrl+Break
// and closing the console), after the handler that is running has returned.
// Calls stopping with the signal's name first. SIGPIPE is ignored: a
// write to a log whose reader is gone fails, and the program goes on.
void stopOnSignals(QObject *context, void (*stopping)(const char *signalName));
