// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "receiver/core/ScreenPicture.h"
#include "receiver/window/PointerDot.h"

#include <QObject>
#include <QPointF>

class ScreenCapture;

// The phone as the presenter's console, on the receiver's side: the
// screen's picture for the paired pages in front, and the pointer's dot.
// The screen is grabbed only while "Show the screen on paired phones" is on
// and a paired page is in front; never otherwise.
class PresenterConsole : public QObject
{
    Q_OBJECT

  public:
    PresenterConsole(ScreenCapture &capture, bool showScreen, QObject *parent = nullptr);

    bool showsScreen() const { return showScreen; }
    void setShowScreen(bool on);
    // How many paired pages are in front now.
    void setLooking(int pages);
    // A key was made for a phone or a remote: the next slide is coming.
    void pressMade();
    void pointAt(QPointF fraction);
    void lift();

    const ScreenPicture &picture() const { return screen; }
    const PointerDot &dot() const { return pointer; }

  signals:
    void pictureChanged(const Picture &picture);
    void showScreenChanged(bool on);

  private:
    void screen_changed(const Picture &picture);
    void watchIfLooked();

    ScreenCapture &capture;
    ScreenPicture screen;
    PointerDot pointer;
    bool showScreen;
    int looking = 0;
};
