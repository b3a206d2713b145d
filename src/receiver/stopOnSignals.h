// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>

// Quits the event loop on Ctrl+C and SIGTERM (on Windows: Ctrl+C, Ctrl+Break
// and closing the console), after the handler that is running has returned.
// Calls stopping with the signal's name first.
void stopOnSignals(QObject *context, void (*stopping)(const char *signalName));
