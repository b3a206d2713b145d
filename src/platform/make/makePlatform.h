// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/Platform.h"

#include <memory>

class FileTest;
class MessageDisplay;
class ProgramStart;
class Registry;
class SettingsStore;
class TcpClient;

// The real bindings for this system, owned here. The settings store and the
// message display are whoever's wiring them: the user's own for the program,
// a temporary folder and recorded boxes for the tests.
struct PlatformBindings
{
    PlatformBindings();
    PlatformBindings(PlatformBindings &&) noexcept;
    PlatformBindings &operator=(PlatformBindings &&) noexcept;
    ~PlatformBindings();

    std::unique_ptr<Registry> registry;
    std::unique_ptr<FileTest> files;
    std::unique_ptr<ProgramStart> programs;

    Platform with(SettingsStore &settings, MessageDisplay &messages) const
    {
        return Platform{settings, messages, *registry, *files, *programs};
    }
};

// Windows' own registry, file test and program start on Windows; elsewhere
// Qt's file test and program start, and no registry at all.
PlatformBindings makePlatform();

// What the remote's program wires for its user: the user's own settings
// store, real message boxes and the socket to the receiver, made at the
// first Connect.
std::unique_ptr<SettingsStore> makeUserSettings();
std::unique_ptr<MessageDisplay> makeMessageDisplay();
std::unique_ptr<TcpClient> makeTcpClient();
