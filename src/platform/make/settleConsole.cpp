// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/make/settleConsole.h"

#if defined(_WIN32)
#include "platform/win32/attachParentConsole.h"
#endif

void settleConsole()
{
#if defined(_WIN32)
    attachParentConsole();
#endif
}
