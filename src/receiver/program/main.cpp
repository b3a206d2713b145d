// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "receiver/run/ReceiverRun.h"

#include <QCoreApplication>

// The window where there is a display, the console where there is none or
// with --no-window; the run is the same.
int main(int argc, char *argv[])
{
    const bool window = ReceiverRun::wantsWindow(argc, argv);
    const std::unique_ptr<QCoreApplication> app = ReceiverRun::makeApplication(window, argc, argv);
    return ReceiverRun::main(window);
}
