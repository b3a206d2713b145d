// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "receiver/core/ProgramBindings.h"
#include "receiver/core/Receiver.h"

class frmReceiver;

#include <QCoreApplication>
#include <functional>
#include <memory>

// A window is shown unless --no-window, a request that only prints (--help,
// --version, --print-config) or a session without a display says no.
bool wantsWindow(int argc, char *argv[]);
// The application object that windows need; made before any other Qt object.
std::unique_ptr<QCoreApplication> makeWindowApplication(int &argc, char *argv[]);

// Shows the window and runs until Quit. Where no keys can be made, or the
// port is taken, the window says why and stays. openOtherDoors opens the
// receiver's other doors (the browser remote) as on the console, and shows
// them in the window; the ListenFailure it may throw is shown there too.
int runReceiverWindow(const ReceiverOptions &options, const ProgramBindings &bindings, const TrustList &trust,
                      const Receiver::LogLine &log,
                      const std::function<void(Receiver &, frmReceiver &)> &openOtherDoors);
