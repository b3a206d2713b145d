// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "receiver/core/stopOnSignals.h"

#include <QCoreApplication>

#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <QSocketNotifier>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {
// One run at a time catches the signals.
std::function<void(const char *)> onStopping;

#if defined(_WIN32)
BOOL WINAPI consoleHandler(DWORD)
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [] {
            if (onStopping)
                onStopping("Ctrl+C");
        },
        Qt::QueuedConnection);
    return TRUE;
}
#else
// A signal handler may only write to a pipe; the event loop reads it.
int pipeEnds[2] = {-1, -1};

void signalHandler(int number)
{
    const unsigned char byte = static_cast<unsigned char>(number);
    [[maybe_unused]] const ssize_t written = write(pipeEnds[1], &byte, 1);
}
#endif
} // namespace

void stopOnSignals(QObject *context, std::function<void(const char *signalName)> stopping)
{
    onStopping = std::move(stopping);
#if defined(_WIN32)
    Q_UNUSED(context);
    SetConsoleCtrlHandler(consoleHandler, TRUE);
#else
    // A log reader that went away makes writes fail, and that is all.
    std::signal(SIGPIPE, SIG_IGN);
    if (pipe(pipeEnds) != 0)
        return;
    fcntl(pipeEnds[0], F_SETFD, FD_CLOEXEC);
    fcntl(pipeEnds[1], F_SETFD, FD_CLOEXEC);
    fcntl(pipeEnds[1], F_SETFL, O_NONBLOCK);
    auto *notifier = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context, [] {
        unsigned char byte = 0;
        if (read(pipeEnds[0], &byte, 1) != 1)
            return;
        if (onStopping)
            onStopping(byte == SIGINT ? "SIGINT" : byte == SIGHUP ? "SIGHUP" : "SIGTERM");
    });
    struct sigaction action = {};
    action.sa_handler = signalHandler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // The terminal that started us closed: a clean stop, said in the log,
    // not a silent end that systemd would take for one.
    sigaction(SIGHUP, &action, nullptr);

#endif
}
