// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/make/makeScreenCapture.h"

#include "platform/qt/QtScreenCapture.h"

std::unique_ptr<ScreenCapture> makeScreenCapture()
{
    return std::make_unique<QtScreenCapture>();
}
