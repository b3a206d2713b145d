// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "receiver/window/PresenterConsole.h"

#include "platform/ScreenCapture.h"

// Turns the setting and the number of pages in front into one watch on the screen, and hands each
// changed picture on, while the pointer's dot works whatever those two say.
PresenterConsole::PresenterConsole(ScreenCapture &capture, bool showScreen, QObject *parent)
    : QObject(parent)
    , capture(capture)
    , screen(capture)
    , showScreen(showScreen)
{
    connect(&screen, &ScreenPicture::changed, this, &PresenterConsole::screen_changed);
}

void PresenterConsole::setShowScreen(bool on)
{
    if (on == showScreen)
        return;
    showScreen = on;
    // The watch changes before the signal goes out, so a listener finds it in its new state.
    watchIfLooked();
    emit showScreenChanged(on);
}

void PresenterConsole::setLooking(int pages)
{
    looking = pages;
    watchIfLooked();
}

void PresenterConsole::pressMade()
{
    if (showScreen && looking > 0)
        screen.lookAfterPress();
}

void PresenterConsole::pointAt(QPointF fraction)
{
    // The screen is asked for at each move and not kept; a null one puts the dot on the primary
    // screen.
    pointer.pointAt(capture.screen(), fraction);
}

void PresenterConsole::lift()
{
    pointer.lift();
}

void PresenterConsole::screen_changed(const Picture &picture)
{
    emit pictureChanged(picture);
}

void PresenterConsole::watchIfLooked()
{
    screen.watch(showScreen && looking > 0);
}
