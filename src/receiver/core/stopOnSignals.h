// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>
#include <functional>

// Calls stopping with the signal's name on Ctrl+C, SIGTERM and SIGHUP (on
// Windows: Ctrl+C, Ctrl+Break and closing the console), in the event loop,
// after the handler that is running has returned; stopping ends the run.
// SIGPIPE is ignored: a write to a log whose reader is gone fails, and the
// program goes on.
void stopOnSignals(QObject *context, std::function<void(const char *signalName)> stopping);
