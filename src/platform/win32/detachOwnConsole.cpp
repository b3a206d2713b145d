// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/win32/detachOwnConsole.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

void detachOwnConsole()
{
    DWORD processes[2];
    // A count of 1 is this process alone; sharers give 2 or more, failure gives 0.
    if (GetConsoleProcessList(processes, 2) == 1)
        FreeConsole();
}
