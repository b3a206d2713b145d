// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Answers --help and --version on the terminal and ends the program there,
// before any window or display is needed; returns when neither was asked.
// Every other argument is ignored, as it always was.
void answerCommandLine(int argc, char *argv[]);
