// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>

// Runs the event loop until it has nothing left to deliver: the events
// already posted (the bindings' queued events among them), the sockets
// already readable, the timers already due. What a test asserts did not
// happen would have happened by then; a check that it stays so needs no
// fixed wait. False if the loop never fell quiet in that time.
inline bool runUntilIdle(int milliseconds = 5000)
{
    QElapsedTimer clock;
    clock.start();
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    // One quiet pass can fall between an event and the one it posts.
    int quietPasses = 0;
    while (quietPasses < 3) {
        if (clock.elapsed() > milliseconds)
            return false;
        QCoreApplication::sendPostedEvents();
        quietPasses = dispatcher->processEvents(QEventLoop::AllEvents) ? 0 : quietPasses + 1;
    }
    return true;
}
