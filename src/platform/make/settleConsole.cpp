// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/make/settleConsole.h"

#if defined(_WIN32)
#include "platform/win32/detachOwnConsole.h"
#endif

void settleConsole([[maybe_unused]] bool window)
{
#if defined(_WIN32)
    if (window)
        detachOwnConsole();
#endif
}
