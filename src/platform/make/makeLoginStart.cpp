// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/make/makeLoginStart.h"

#if defined(_WIN32)
#include "platform/win32/RunKeyLoginStart.h"
#else
#include "platform/qt/XdgLoginStart.h"
#endif

// The system is chosen at compile time, and only its own header is included above. The caller owns
// the result.
std::unique_ptr<LoginStart> makeLoginStart()
{
#if defined(_WIN32)
    return std::make_unique<RunKeyLoginStart>("Tolvane Receiver");
#else
    // The first and last arguments are separate parameters that happen to hold equal text;
    // changing one leaves the other.
    return std::make_unique<XdgLoginStart>(QStringLiteral("tolvane-receiver"),
                                           QStringLiteral("Tolvane Receiver"),
                                           QStringLiteral("tolvane-receiver"));
#endif
}
