// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/make/makePlatform.h"

#include "platform/FileTest.h"
#include "platform/MessageDisplay.h"
#include "platform/ProgramStart.h"
#include "platform/Registry.h"
#include "platform/SettingsStore.h"
#include "platform/TcpClient.h"
#include "platform/make/DeferredTcpClient.h"
#include "platform/qt/QtMessageDisplay.h"
#include "platform/qt/QtSettingsStore.h"
#include "platform/qt/QtTcpClient.h"

#ifdef _WIN32
#include "platform/qt/Win32FileTest.h"
#include "platform/qt/Win32ProgramStart.h"
#include "platform/win32/Win32Registry.h"
#else
#include "platform/qt/NoRegistry.h"
#include "platform/qt/QtFileTest.h"
#include "platform/qt/QtProgramStart.h"
#endif

// These are defaulted here and not in the header, which only forward-declares the bound types: a
// unique_ptr needs the complete type to delete what it owns.
PlatformBindings::PlatformBindings() = default;
PlatformBindings::PlatformBindings(PlatformBindings &&) noexcept = default;
PlatformBindings &PlatformBindings::operator=(PlatformBindings &&) noexcept = default;
PlatformBindings::~PlatformBindings() = default;

PlatformBindings makePlatform()
{
    // Each branch must fill all three members, because PlatformBindings::with dereferences them
    // without a null test. A member added to the struct needs a line in both branches.
    PlatformBindings bindings;
#ifdef _WIN32
    bindings.registry = std::make_unique<win32::Win32Registry>();
    bindings.files = std::make_unique<Win32FileTest>();
    bindings.programs = std::make_unique<Win32ProgramStart>();
#else
    bindings.registry = std::make_unique<NoRegistry>();
    bindings.files = std::make_unique<QtFileTest>();
    bindings.programs = std::make_unique<QtProgramStart>();
#endif
    return bindings;
}

std::unique_ptr<SettingsStore> makeUserSettings()
{
    return std::make_unique<QtSettingsStore>();
}

std::unique_ptr<MessageDisplay> makeMessageDisplay()
{
    return std::make_unique<QtMessageDisplay>();
}

std::unique_ptr<TcpClient> makeTcpClient()
{
    return std::make_unique<DeferredTcpClient>([] { return std::make_unique<QtTcpClient>(); });
}
