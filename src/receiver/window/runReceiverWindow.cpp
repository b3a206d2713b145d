// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "receiver/window/runReceiverWindow.h"

#include "platform/make/makeFirewallCheck.h"
#include "platform/make/makeKeyMaker.h"
#include "platform/make/makeLoginStart.h"
#include "platform/qt/sansSerifDefaultFont.h"
#include "receiver/core/DryRunKeyMaker.h"
#include "receiver/core/KeyMakerWatch.h"
#include "receiver/core/stopOnSignals.h"
#include "receiver/core/UnavailableKeyMaker.h"
#include "receiver/window/frmReceiver.h"

#include <QApplication>
#include <QDir>
#include <cstdlib>
#include <cstring>

namespace {

// Decides whether the receiver runs with a window, creates the application object for it, and then
// runs the receiver behind that window until the event loop ends. runReceiverWindow() builds its
// parts in order of dependence: key maker, watch, receiver, window. A failure to make keys or to
// listen is logged and shown in the window rather than ending the run. The application object must
// exist before runReceiverWindow() is called, since its connections and its event loop use the
// instance.
[[maybe_unused]] bool isSet(const char *name)
{
    const char *value = std::getenv(name);
    return value && *value;
}

} // namespace

bool wantsWindow(int argc, char *argv[])
{
    // Counting starts after the program's own name. An argument has to match in full:
    // "--no-window" counts, "--no-window=1" does not.
    for (int i = 1; i < argc; ++i)
        for (const char *console : {"--no-window", "--help", "-h", "--version", "--print-config"})
            if (std::strcmp(argv[i], console) == 0)
                return false;
#if defined(_WIN32)
    return true;
#else
    // A variable that is set but empty counts as no display.
    return isSet("DISPLAY") || isSet("WAYLAND_DISPLAY");
#endif
}

std::unique_ptr<QCoreApplication> makeWindowApplication(int &argc, char *argv[])
{
    // QApplication keeps the reference to argc and the argv pointer, so both must outlive the
    // object returned.
    auto app = std::make_unique<QApplication>(argc, argv);
    // The remote's face where the system lacks the toolkit's own (Wine).
    useSansSerifDefaultFont();
    // Closing the window leaves the receiver in the tray; Quit ends it.
    QApplication::setQuitOnLastWindowClosed(false);
    return app;
}

int runReceiverWindow(const ReceiverOptions &options, const ProgramBindings &bindings, const TrustList &trust,
                      const Receiver::LogLine &log,
                      const std::function<void(Receiver &, frmReceiver &)> &openOtherDoors)
{
    QStringList problems;
    std::unique_ptr<KeyMaker> keys;
    try {
        keys = options.dryRun ? std::make_unique<DryRunKeyMaker>() : makeKeyMaker();
    } catch (const std::exception &error) {
        problems << QStringLiteral("No keys can be made here: ") + QString::fromLocal8Bit(error.what());
        // The receiver takes a key maker by reference, so one must exist even here; this one
        // carries the reason.
        keys = std::make_unique<UnavailableKeyMaker>(error.what());
        log(QStringLiteral("-"), problems.last());
    }
    // As on the console: a key maker whose display went away ends it; watched
    // from before the first line says that it listens.
    KeyMakerWatch watch(*keys);
    // log is captured by reference, which holds because the event loop runs inside this function.
    // The exit code 5 comes back through exec() below.
    QObject::connect(&watch, &KeyMakerWatch::lost, QCoreApplication::instance(), [&log](const QString &why) {
        log(QStringLiteral("-"), QStringLiteral("stopping: %1; no key can be made any more").arg(why));
        QCoreApplication::exit(5);
    });
    Receiver receiver(options, bindings, *keys, log);
    // Trust is in place before listen() lets the first remote connect.
    receiver.setTrust(trust, true);
    try {
        receiver.listen();
        log(QStringLiteral("-"),
            QStringLiteral("listening on port %1, with a window that asks about new remotes")
                .arg(receiver.port()));
    } catch (const ListenFailure &failure) {
        problems << QStringLiteral("Nothing can connect: ") + failure.message;
        log(QStringLiteral("-"), problems.last());
    }
    std::unique_ptr<LoginStart> loginStart = makeLoginStart();
    // Only the problems found so far go to the constructor, one to a line; later ones go through
    // showProblem().
    frmReceiver window(receiver, *loginStart, QCoreApplication::applicationFilePath(),
                       problems.join(QLatin1Char('\n')));
    try {
        openOtherDoors(receiver, window);
    } catch (const ListenFailure &failure) {
        log(QStringLiteral("-"), QStringLiteral("no browser remote: ") + failure.message);
        window.showProblem(QStringLiteral("No browser remote: ") + failure.message);
    }
    // Where the firewall keeps phones and remotes out, the window says so.
    const std::string firewall = firewallAdvice(makeFirewallCheck()->stateFor(
        QDir::toNativeSeparators(QCoreApplication::applicationFilePath()).toStdString()));
    if (!firewall.empty())
        window.showProblem(QString::fromStdString(firewall));
    // Queued, so the handler that emits quitRequested finishes before the application quits.
    QObject::connect(&window, &frmReceiver::quitRequested, QCoreApplication::instance(),
                     &QCoreApplication::quit, Qt::QueuedConnection);
    stopOnSignals(QCoreApplication::instance(), [](const char *) {});
    window.show();
    // The locals above live until the loop returns, then go in reverse order: the window before
    // the receiver, the receiver before its keys.
    return QCoreApplication::exec();
}
