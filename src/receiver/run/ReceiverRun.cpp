// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "receiver/run/ReceiverRun.h"

#include "platform/KeysRefused.h"
#include "platform/ReplaceableKeyMaker.h"
#include "platform/TolvaneError.h"
#include "platform/make/hasDisplay.h"
#include "platform/make/makeFirewallCheck.h"
#include "platform/make/makeKeyMaker.h"
#include "platform/make/makeLoginStart.h"
#include "platform/make/settleConsole.h"
#include "platform/qt/sansSerifDefaultFont.h"
#include "receiver/core/DryRunKeyMaker.h"
#include "receiver/core/KeyMakerWatch.h"
#include "receiver/core/UnavailableKeyMaker.h"
#include "receiver/core/addressTexts.h"
#include "receiver/core/stopOnSignals.h"
#include "receiver/window/KeysAskPanel.h"
#include "receiver/window/frmReceiver.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QNetworkInterface>
#include <cstdio>
#include <cstring>

namespace {

// A log that nobody reads any more (its reader went away) must not end us.
void printLine(std::FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
    std::clearerr(stream);
}

// What ends a run before it has begun, and with which status.
struct CannotRun
{
    int status;
    QString message;
};

// What the trusted list means for whoever reads the start-up lines.
QString trustText(const Receiver &receiver, bool window)
{
    const QString trusted = receiver.trust().remotes().join(QStringLiteral(", "));
    if (window)
        return trusted.isEmpty()
                   ? QStringLiteral("Trusted remotes: none yet; the window asks about each new remote")
                   : QStringLiteral("Trusted remotes: %1; the window asks about any other").arg(trusted);
    if (receiver.openToAll())
        return QStringLiteral("Trusted remotes: none given, so any allowed peer may steer, and a new one "
                              "replaces the one before; --trust ADDRESS lets only that remote in");
    return QStringLiteral("Trusted remotes: %1; any other is turned away (there is no window to ask in)")
        .arg(trusted);
}

// The console with --screen-to-phones grabs the screen and shows the
// pointer's dot: it needs the display, as the window does.
bool consoleShowsScreen(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--screen-to-phones") == 0)
            return hasDisplay();
    return false;
}

// Which way the keys go, as a comment of the settings file that follows.
QString keyRouteText(const ReceiverOptions &options)
{
    try {
        const QString how = options.keyMaker == KeyRoute::Automatic
                                ? QStringLiteral(" (chosen for this session; --key-maker changes it)")
                                : QStringLiteral(" (--key-maker)");
        return QStringLiteral("; Keys are made through: %1%2")
            .arg(QString::fromStdString(keyRouteName(chooseKeyRoute(options.keyMaker))), how);
    } catch (const std::exception &error) {
        return QStringLiteral("; No keys can be made here: ") + QString::fromLocal8Bit(error.what());
    }
}

} // namespace

bool ReceiverRun::wantsWindow(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i)
        for (const char *console : {"--no-window", "--help", "-h", "--version", "--print-config"})
            if (std::strcmp(argv[i], console) == 0)
                return false;
    return hasDisplay();
}

std::unique_ptr<QCoreApplication> ReceiverRun::makeApplication(bool window, int &argc, char *argv[])
{
    // Before anything is written, --help's text included.
    settleConsole();
#if defined(Q_OS_LINUX)
    // Without TZ the C library looks at /etc/localtime again for each log
    // line's time stamp; naming it, it reads the zone once.
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", ":/etc/localtime");
#endif
    std::unique_ptr<QCoreApplication> app;
    if (window || consoleShowsScreen(argc, argv)) {
        app = std::make_unique<QApplication>(argc, argv);
        // The remote's face where the system lacks the toolkit's own (Wine).
        useSansSerifDefaultFont();
        // Closing the window leaves the receiver in the tray; Quit ends it.
        QApplication::setQuitOnLastWindowClosed(false);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication::setApplicationName(QStringLiteral("tolvane-receiver"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TOLVANE_RECEIVER_VERSION));
    return app;
}

int ReceiverRun::main(bool window)
{
    const Print out = [](const QString &text) { printLine(stdout, text); };
    const Print err = [](const QString &text) { printLine(stderr, text); };
    ReceiverOptions options;
    ProgramBindings bindings;
    TrustList trust;
    const QString settingsPath = buttonSettingsPath();
    try {
        options = parseReceiverOptions(QCoreApplication::arguments());
        if (options.help) {
            out(receiverHelpText());
            return 0;
        }
        if (options.version) {
            out(QStringLiteral("tolvane-receiver " TOLVANE_RECEIVER_VERSION));
            return 0;
        }
        bindings = ProgramBindings::read(settingsPath);
        trust = TrustList(settingsPath);
        for (const QHostAddress &address : options.trusted)
            trust.addGiven(address);
    } catch (const TolvaneError &error) {
        err(QStringLiteral("tolvane-receiver: ") + error.description());
        return 2;
    }
    if (options.printConfig) {
        out(keyRouteText(options));
        std::fputs(bindings.text(settingsPath, QFileInfo::exists(settingsPath)).toLocal8Bit(), stdout);
        return 0;
    }
    try {
        WebDoor::check(options);
    } catch (const TolvaneError &error) {
        err(QStringLiteral("tolvane-receiver: ") + error.description());
        return 2;
    }
    ReceiverRun run(options, bindings, trust, window, out, err);
    if (const std::optional<int> ended = run.start())
        return *ended;
    return run.exec();
}

ReceiverRun::ReceiverRun(const ReceiverOptions &options, const ProgramBindings &bindings,
                         const TrustList &trust, bool window, Print out, Print err)
    : options(options)
    , bindings(bindings)
    , trust(trust)
    , withWindow(window)
    , out(out)
    , err(std::move(err))
    , logLines(std::move(out))
{
}

ReceiverRun::~ReceiverRun()
{
    shown.reset();
    web.close();
}

std::optional<int> ReceiverRun::start()
{
    try {
        makeKeys();
        openDoors();
    } catch (const CannotRun &failure) {
        err(QStringLiteral("tolvane-receiver: ") + failure.message);
        return failure.status;
    }
    stopOnSignals(this, [this](const char *signalName) {
        stop(0, QStringLiteral("stopping on %1").arg(QLatin1String(signalName)));
    });
    // A key maker whose display went away ends it; watched from before the
    // first line says that it listens.
    watch = std::make_unique<KeyMakerWatch>(*keys);
    connect(watch.get(), &KeyMakerWatch::lost, this, &ReceiverRun::watch_lost);
    printStartLines();
    if (withWindow)
        showWindow();
    return std::nullopt;
}

int ReceiverRun::exec()
{
    if (stopped)
        return status;
    const int code = QCoreApplication::exec();
    return stopped ? status : code;
}

// exit(), not quit(): quitting asks each window to close first, and the
// receiver's window declines, to stay in the tray.
void ReceiverRun::stop(int exitStatus, const QString &why)
{
    if (stopped)
        return;
    stopped = true;
    status = exitStatus;
    log(QStringLiteral("-"), why);
    shown.reset();
    web.close();
    if (doors)
        doors->close();
    logLines.flush();
    QCoreApplication::exit(status);
}

void ReceiverRun::makeKeys()
{
    // Said before the desktop asks, not after.
    if (!options.dryRun)
        for (const std::string &notice : keyRouteNotices(options.keyMaker)) {
            keyNotices << QString::fromStdString(notice);
            log(QStringLiteral("-"), keyNotices.last());
        }
    std::unique_ptr<KeyMaker> made;
    if (withWindow && !keyNotices.isEmpty()) {
        // The window shows first and says what the desktop will ask; then
        // it asks (showWindow()).
        keysPending = true;
        made = std::make_unique<UnavailableKeyMaker>(
            "the desktop has not answered yet whether keys may be made");
    } else {
        try {
            made = options.dryRun ? std::make_unique<DryRunKeyMaker>() : makeKeyMaker(options.keyMaker);
        } catch (const KeysRefused &refusal) {
            if (!withWindow)
                throw CannotRun{5, QString::fromLocal8Bit(refusal.what())};
            // The window says so, and offers to ask again.
            keysRefused = true;
            made = std::make_unique<UnavailableKeyMaker>(refusal.what());
            log(QStringLiteral("-"),
                QStringLiteral("No keys can be made here: ") + QString::fromLocal8Bit(refusal.what()));
        } catch (const std::exception &error) {
            if (!withWindow)
                throw CannotRun{5, QString::fromLocal8Bit(error.what())};
            // The window opens all the same and says why.
            problems << QStringLiteral("No keys can be made here: ") + QString::fromLocal8Bit(error.what());
            made = std::make_unique<UnavailableKeyMaker>(error.what());
            log(QStringLiteral("-"), problems.last());
        }
    }
    auto replaceableKeys = std::make_unique<ReplaceableKeyMaker>(std::move(made));
    replaceable = replaceableKeys.get();
    keys = std::move(replaceableKeys);
}

void ReceiverRun::keysAsk_askAgainRequested()
{
    keysAsk->showAsking();
    try {
        replaceable->replace(makeKeyMaker(options.keyMaker));
        // The new key maker's connection is watched, not the old one's.
        watch = std::make_unique<KeyMakerWatch>(*keys);
        connect(watch.get(), &KeyMakerWatch::lost, this, &ReceiverRun::watch_lost);
        keysAsk->showAnswered();
        log(QStringLiteral("-"), QStringLiteral("remote interaction allowed: keys are made now"));
    } catch (const KeysRefused &refusal) {
        log(QStringLiteral("-"),
            QStringLiteral("No keys can be made here: ") + QString::fromLocal8Bit(refusal.what()));
        keysAsk->showRefused();
    } catch (const std::exception &error) {
        const QString problem =
            QStringLiteral("No keys can be made here: ") + QString::fromLocal8Bit(error.what());
        log(QStringLiteral("-"), problem);
        keysAsk->showAnswered();
        shown->showProblem(problem);
    }
}

// On the console a door that cannot open ends the run; the window stays
// and says why.
void ReceiverRun::openDoors()
{
    const Receiver::LogLine logLine = [this](const QString &peer, const QString &text) { log(peer, text); };
    doors = std::make_unique<Receiver>(options, bindings, *keys, logLine);
    doors->setTrust(trust, withWindow);
    try {
        doors->listen();
    } catch (const ListenFailure &failure) {
        if (!withWindow)
            throw CannotRun{failure.exitStatus, failure.message};
        problems << QStringLiteral("Nothing can connect: ") + failure.message;
        log(QStringLiteral("-"), problems.last());
    }
    try {
        web.open(options, *doors, logLine, out, err);
    } catch (const ListenFailure &failure) {
        if (!withWindow)
            throw CannotRun{failure.exitStatus, failure.message};
        problems << QStringLiteral("No browser remote: ") + failure.message;
        log(QStringLiteral("-"), QStringLiteral("no browser remote: ") + failure.message);
    }
}

void ReceiverRun::showWindow()
{
    loginStart = makeLoginStart();
    // Where the firewall keeps phones and remotes out, the window says so.
    const std::string firewall = firewallAdvice(makeFirewallCheck()->stateFor(
        QDir::toNativeSeparators(QCoreApplication::applicationFilePath()).toStdString()));
    if (!firewall.empty())
        problems.append(QString::fromStdString(firewall));
    shown = std::make_unique<frmReceiver>(*doors, *loginStart, QCoreApplication::applicationFilePath(),
                                          problems.join(QLatin1Char('\n')));
    web.showIn(*shown);
    if (!keyNotices.isEmpty() || keysRefused) {
        keysAsk = new KeysAskPanel;
        keysAsk->showNotice(keyNotices.join(QLatin1Char('\n')));
        if (keysRefused)
            keysAsk->showRefused();
        shown->addPart(keysAsk);
        // Queued: the desktop's question waits in a loop of its own.
        connect(keysAsk, &KeysAskPanel::askAgainRequested, this, &ReceiverRun::keysAsk_askAgainRequested,
                Qt::QueuedConnection);
    }
    // Queued: the window goes in stop(), after its own handler has returned.
    connect(shown.get(), &frmReceiver::quitRequested, this, &ReceiverRun::window_quitRequested,
            Qt::QueuedConnection);
    shown->show();
    // The desktop's question, once the window has said what it will be.
    if (keysPending)
        QMetaObject::invokeMethod(this, &ReceiverRun::keysAsk_askAgainRequested, Qt::QueuedConnection);
}

void ReceiverRun::window_quitRequested()
{
    stop(0, QStringLiteral("stopping: Quit"));
}

void ReceiverRun::watch_lost(const QString &why)
{
    stop(5, QStringLiteral("stopping: %1; no key can be made any more").arg(why));
}

void ReceiverRun::printStartLines()
{
    if (doors->port() != 0) {
        out(QStringLiteral("tolvane-receiver %1 listening on port %2%3%4")
                .arg(QCoreApplication::applicationVersion())
                .arg(doors->port())
                .arg(options.dryRun ? QStringLiteral(", dry run: no key is made") : QString(),
                     withWindow ? QStringLiteral(", with a window that asks about new remotes") : QString()));
        out(QStringLiteral("Type into Tolvane the address %1 and the port %2")
                .arg(addressesToType(doors->address(), QNetworkInterface::allAddresses()))
                .arg(doors->port()));
    }
    if (const QString line = web.startLine(options); !line.isEmpty())
        out(line);
    out(QStringLiteral("Allowed to connect: %1").arg(options.allowed.text()));
    for (const QString &range : options.allowed.everyoneRanges())
        out(QStringLiteral("Every %1 address may connect (--allow %2), from anywhere, the internet too")
                .arg(range.contains(QLatin1Char(':')) ? QStringLiteral("IPv6 and IPv4")
                                                      : QStringLiteral("IPv4"),
                     range));
    out(trustText(*doors, withWindow));
    const QString settingsPath = buttonSettingsPath();
    out(QStringLiteral("Buttons from %1%2")
            .arg(settingsPath,
                 QFileInfo::exists(settingsPath) ? QString() : QStringLiteral(" (not there: the defaults)")));
}

void ReceiverRun::log(const QString &peer, const QString &text)
{
    logLines.line(peer, text);
}
