// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/core/WindowManagerProcess.h"

#include "support/core/endsWithItsParent.h"

#include <QElapsedTimer>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// A window manager says it manages the display through this property.
bool isManaged(Display *display)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    const Atom tray = XInternAtom(display, "_NET_SYSTEM_TRAY_S0", False);
    // A missing property also returns Success, with a count of 0, so the count has to be checked
    // as well.
    const bool found = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW,
                                          &type, &format, &count, &after, &data)
                           == Success
                       && count == 1;
    XFree(data);
    // Its tray is up too.
    return found && XGetSelectionOwner(display, tray) != None;
}

} // namespace

// Does not throw for a missing program, a display that cannot be opened or a manager that never
// gets ready: ready stays false and why says which it was.
WindowManagerProcess::WindowManagerProcess(const QString &display)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("icewm"));
    if (program.isEmpty()) {
        why = QStringLiteral("no icewm to start (install icewm)");
        return;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());
    process.setProcessEnvironment(environment);
    // icewm's error output goes straight to the test's own, so its complaints show up beside the
    // test's.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    endsWithItsParent(process);
    process.start(program, {});
    Display *x = XOpenDisplay(display.toLocal8Bit().constData());
    if (!x) {
        why = QStringLiteral("cannot open ") + display;
        return;
    }
    QElapsedTimer timer;
    timer.start();
    // ready keeps the latest answer, which the check after the loop uses. Waiting for the process
    // to finish serves as the 50 ms pause between two looks, and is cut short if icewm exits.
    while (!(ready = isManaged(x)) && timer.elapsed() < 20000 && process.state() != QProcess::NotRunning)
        process.waitForFinished(50);
    XCloseDisplay(x);
    if (!ready)
        why = QStringLiteral("icewm did not take the display with its tray");
}

// The process is stopped here, before the members go: home is declared before process and so is
// removed after it.
WindowManagerProcess::~WindowManagerProcess()
{
    if (process.state() != QProcess::NotRunning) {
        process.terminate();
        // An icewm that ignores the polite request for five seconds is killed, and the last wait
        // collects it.
        if (!process.waitForFinished(5000))
            process.kill();
        process.waitForFinished(5000);
    }
}
