// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

class SettingsStore;
class MessageDisplay;
class Registry;
class FileTest;
class ProgramStart;

// The doors to the outside that the windows use, wired once by main() and
// by tests with fakes or with real bindings aimed at loopback and temporary
// folders. The socket is not here: each main window owns its own.
struct Platform
{
    SettingsStore &settings;
    MessageDisplay &messages;
    Registry &registry;
    FileTest &files;
    ProgramStart &programs;
};
