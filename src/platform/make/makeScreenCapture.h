// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/ScreenCapture.h"

#include <memory>

// The screen as the audience sees it, through this system's own grab.
std::unique_ptr<ScreenCapture> makeScreenCapture();
