// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Where the baselines put their window and their one button: the client
// area and the place of Forward in the main window, in pixels, so that the
// same XTEST press lands on the same spot in every program.
namespace benchLayout {
constexpr int clientWidth = 562;
constexpr int clientHeight = 601;
constexpr int buttonLeft = 64;
constexpr int buttonTop = 136;
constexpr int buttonWidth = 193;
constexpr int buttonHeight = 41;
constexpr const char word[] = "command1";
constexpr int wordSize = 8;
} // namespace benchLayout
