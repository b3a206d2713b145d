// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QImage>
#include <QString>

class QScreen;

// The program in front, as a phone's page names it beside the picture.
struct FrontWindow
{
    QString program;
    QString title;
};

// A look at the screen that the audience sees: the one the program in front
// is on. Each system has its own way to find that program.
class ScreenCapture
{
  public:
    virtual ~ScreenCapture() = default;

    // The screen as it shows now; a null image where it cannot be read.
    virtual QImage grab() = 0;
    virtual FrontWindow front() = 0;
    // The screen that grab() reads, for a pointer to point at what the
    // picture shows; null for the primary one.
    virtual QScreen *screen() { return nullptr; }
    // False only where the system itself tells that nothing has been drawn
    // since the last grab; where it cannot tell, the grab is compared.
    virtual bool mayHaveChanged() { return true; }
};
