// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/widgets/MainWindowRig.h"

#include "platform/qt/NoRegistry.h"

namespace {

// On Windows the machine's own system-information tool would start.
PlatformBindings withoutRegistry(PlatformBindings bindings)
{
    bindings.registry = std::make_unique<NoRegistry>();
    return bindings;
}

// The store holds its values before the window reads them at its start.
LoggingSettingsStore &filled(LoggingSettingsStore &store, const MainWindowRig::StoredSettings &stored)
{
    // Filled past the store's own methods, so these values leave no entries in the log.
    for (auto value = stored.cbegin(); value != stored.cend(); ++value)
        store.values.insert(value.key(), value.value());
    return store;
}

} // namespace

// Members are built in the order the header declares them, so the store is filled while platform
// is built, before window exists.
MainWindowRig::MainWindowRig(MessageDisplay *realMessages, const StoredSettings &stored)
    : bindings(withoutRegistry(makePlatform()))
    , platform(bindings.with(filled(ownSettings, stored), realMessages ? *realMessages : messages))
    , window(std::make_unique<frmMain>(makeOwnSocket(), platform))
{
}

// Here socket is the parameter, which hides the member of that name; the member stays null.
MainWindowRig::MainWindowRig(SettingsStore &settings, std::unique_ptr<TcpClient> socket,
                             MessageDisplay *realMessages)
    : bindings(withoutRegistry(makePlatform()))
    , platform(bindings.with(settings, realMessages ? *realMessages : messages))
    , window(std::make_unique<frmMain>(std::move(socket), platform))
{
}

// Runs while window is being built. The member socket must stay declared before window, or its
// null initialiser would wipe out the pointer set here.
std::unique_ptr<TcpClient> MainWindowRig::makeOwnSocket()
{
    auto fake = std::make_unique<FakeTcpClient>(log);
    socket = fake.get();
    return fake;
}

QString MainWindowRig::commandsEnabled() const
{
    // Command1 comes first: with only it disabled the result is "011111111111". All twelve buttons
    // must exist.
    QString states;
    for (int number = 1; number <= 12; ++number)
        states += command(number)->isEnabled() ? u'1' : u'0';
    return states;
}
