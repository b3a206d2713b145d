// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/KeyMaker.h"
#include "platform/KeysRefused.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// How keys are made: XTEST on X11, the desktop's RemoteDesktop portal
// (GNOME, KDE Plasma) or wlroots' virtual keyboard (sway) on Wayland,
// SendInput on Windows. Automatic: the one for this session.
enum class KeyRoute { Automatic, Xtest, Portal, VirtualKeyboard, SendInput };

// The route of --key-maker's NAME ("xtest", "portal", "virtual-keyboard").
std::optional<KeyRoute> keyRouteNamed(const std::string &name);
// Its name as --key-maker takes it and --print-config shows it.
std::string keyRouteName(KeyRoute route);

// The route that makeKeyMaker(requested) takes, found without making
// anything (the portal would ask the user). Throws std::runtime_error
// naming what is missing when no route fits this session.
KeyRoute chooseKeyRoute(KeyRoute requested = KeyRoute::Automatic);

// What the user should know of the route before it is opened, one line
// each: what the desktop will ask (GNOME: at every start), and what cannot
// work there (GNOME names no program in front). Empty for nothing; never throws.
std::vector<std::string> keyRouteNotices(KeyRoute requested = KeyRoute::Automatic);

// The key maker for this system and session, or the one requested.
// Throws std::runtime_error naming what is missing, for example a Wayland
// session whose compositor offers neither route, and KeysRefused when the
// user said no to the desktop's question.
std::unique_ptr<KeyMaker> makeKeyMaker(KeyRoute requested = KeyRoute::Automatic);
