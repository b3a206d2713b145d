// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/KeyMaker.h"

#include <QString>
#include <optional>

// Key strokes as they are written in the settings file: modifiers and one
// key joined by "+", as in "Ctrl+Shift+F5" or "PgDown". Case does not
// matter on reading; writing gives the first of each name's spellings.
std::optional<KeyStroke> parseKeyStroke(const QString &text);
QString keyStrokeText(const KeyStroke &stroke);
// Every key name that parseKeyStroke takes, for the help text.
QString keyNameList();
