// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "WaylandDesktop.h"

#include "support/core/endsWithItsParent.h"
#include "support/core/spinUntil.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A program that the test starts as it would a user's: nothing of the
// test's own session (its display, bus, settings) leaks into it.
QProcessEnvironment cleanEnvironment(const QString &home, const QString &runtimeDir)
{
    // A default-built QProcessEnvironment is empty, so the child sees just what is inserted here
    // and by the caller. PATH is the one value carried over from the test, with a plain fallback,
    // so that started programs can still find their own helpers. The configuration folder matches
    // the home/.config that start() creates.
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH", QStringLiteral("/usr/bin:/bin")));
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    return environment;
}

} // namespace

// Starts nothing: processes appear only in start(), which can report a failure where a constructor
// could not.
WaylandDesktop::WaylandDesktop(Kind kind)
    : kind(kind)
{
}

// Members are destroyed after this body and folder is declared before processes, so the temporary
// folder with its sockets and logs is still there while the programs shut down.
WaylandDesktop::~WaylandDesktop()
{
    // Clients first, the bus last; asked to end first, so that the
    // accessibility bus's launcher ends the bus it started.
    for (auto process = processes.rbegin(); process != processes.rend(); ++process) {
        // A process that already ended, for instance through killCompositor(), is skipped rather
        // than waited for.
        if ((*process)->state() != QProcess::NotRunning) {
            (*process)->terminate();
            // One stubborn program can hold up the teardown for about 8 seconds at worst: 3 after
            // the polite request, then 5 after the kill.
            if (!(*process)->waitForFinished(3000)) {
                (*process)->kill();
                (*process)->waitForFinished(5000);
            }
        }
    }
}

// Records the reason and hands back false, so that a start step can report and leave in one
// statement. The flag is set on each call, which keeps failure() and notInstalled() speaking of
// the same failure.
bool WaylandDesktop::fail(const QString &why, bool notInstalled)
{
    problem = why;
    missing = notInstalled;
    return false;
}

// Does not wait for the program to run: each caller that needs it ready polls for a sign of that,
// such as a socket, a printed address or a bus name. The returned reference stays valid until the
// desktop is destroyed, because the vector owns pointers and its growth moves those, not the
// QProcess objects. That is why compositor, portal and answerer can be kept as plain pointers.
QProcess &WaylandDesktop::launch(const QString &program, const QStringList &arguments,
                                 const QProcessEnvironment &environment, const QString &logName)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environment);
    process->setWorkingDirectory(folder.path());
    // Its words go to a file of the test's folder, for a failure's report.
    process->setStandardOutputFile(folder.filePath(logName));
    // Both streams share one file. Standard output truncates it at the start, and appending here
    // keeps the error stream from wiping or overwriting what the other wrote. A second launch
    // under the same log name replaces the earlier log.
    process->setStandardErrorFile(folder.filePath(logName), QIODevice::Append);
    endsWithItsParent(*process);
    process->start(program, arguments);
    processes.push_back(std::move(process));
    return *processes.back();
}

// Order matters: the folders come first, then the bus, whose address goes into the environment of
// all that follows, then the compositor, and the portal last, since its environment needs the
// display that the compositor step fills in. The first step that fails ends the start, and what
// already runs is left for the destructor.
bool WaylandDesktop::start()
{
    if (!folder.isValid())
        return fail(QStringLiteral("no temporary folder"));
    runtimeDir = folder.filePath(QStringLiteral("run"));
    QDir().mkpath(runtimeDir);
    QDir().mkpath(folder.filePath(QStringLiteral("home/.config")));
    // A runtime folder is meant to be open to its owner alone, as the XDG base directory rules
    // demand.
    chmod(QFile::encodeName(runtimeDir).constData(), 0700);
    // QTemporaryDir makes its folder for the owner only. When sway runs as nobody, it must still
    // pass through this folder to reach its configuration, home and runtime folder.
    chmod(QFile::encodeName(folder.path()).constData(), 0755);
    if (!startBus())
        return false;
    switch (kind) {
    case Kind::Sway:
        return startSway();
    case Kind::Kde:
        // The portal is tried only once the compositor is up, as its backend is a Wayland client
        // of that compositor.
        return startKwin() && startKdePortal();
    case Kind::Gnome:
        return startMutter() && startGnomePortal();
    }
    return false;
}

// Starts a private session bus on a socket in the test's folder and waits up to 10 seconds for it
// to listen. A folder /tmp/x gives the address unix:path=/tmp/x/bus, which is both written into
// the configuration and kept in busAddress for the clients.
bool WaylandDesktop::startBus()
{
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty())
        return fail(QStringLiteral("no dbus-daemon (install dbus)"), true);
    // A session bus that starts nothing by itself: every program on it is
    // one this desktop started, and ends, by pid.
    QFile config(folder.filePath(QStringLiteral("bus.conf")));
    if (!config.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("cannot write the session bus's configuration"));
    config.write(
        QStringLiteral("<busconfig><type>session</type><listen>unix:path=%1</listen><auth>EXTERNAL</auth>"
                       "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                       "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n")
            .arg(folder.filePath(QStringLiteral("bus")))
            .toUtf8());
    // Closing flushes the text to disk, so the daemon started next reads a whole configuration.
    config.close();
    // The socket's file is there before the bus takes connections; the
    // address it prints comes once it does.
    QProcess &bus = launch(daemon,
                           {QStringLiteral("--config-file=") + config.fileName(), QStringLiteral("--nofork"),
                            QStringLiteral("--print-address")},
                           cleanEnvironment(folder.filePath(QStringLiteral("home")), runtimeDir),
                           QStringLiteral("bus.log"));
    busAddress = QStringLiteral("unix:path=") + folder.filePath(QStringLiteral("bus"));
    QFile said(folder.filePath(QStringLiteral("bus.log")));
    // The wait ends either when the log holds the address or when the daemon has died, so an early
    // exit does not cost the full 10 seconds. The second look at the state tells these two endings
    // apart. The daemon may print more after the path, such as a guid, hence a search for the
    // address and not a comparison.
    if (!spinUntil(
            [&] {
                said.open(QIODevice::ReadOnly);
                const bool listening = said.readAll().contains(busAddress.toUtf8());
                said.close();
                return listening || bus.state() == QProcess::NotRunning;
            },
            10000)
        || bus.state() == QProcess::NotRunning)
        return fail(QStringLiteral("the session bus did not start"));
    return true;
}

// Starts sway without a screen or input devices and learns from the runtime folder which names it
// chose. Unlike KWin and mutter here, sway is not told a display name, so both its Wayland socket
// and its IPC socket have to be discovered.
bool WaylandDesktop::startSway()
{
    const QString sway = QStandardPaths::findExecutable(QStringLiteral("sway"));
    if (sway.isEmpty())
        return fail(QStringLiteral("no sway to start (install sway)"), true);
    // No Xwayland (it would look for a free display in the shared X socket
    // folder), no bindings of the user's, a screen of its own.
    QFile config(folder.filePath(QStringLiteral("sway.config")));
    if (!config.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("cannot write sway's configuration"));
    config.write("xwayland disable\noutput HEADLESS-1 resolution 1024x768\n");
    config.close();
    QProcessEnvironment environment = cleanEnvironment(folder.filePath(QStringLiteral("home")), runtimeDir);
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
    environment.insert(QStringLiteral("WLR_BACKENDS"), QStringLiteral("headless"));
    // Lets wlroots start although there is no keyboard or mouse to find.
    environment.insert(QStringLiteral("WLR_LIBINPUT_NO_DEVICES"), QStringLiteral("1"));
    // No GPU here: wlroots draws in memory.
    environment.insert(QStringLiteral("WLR_RENDERER"), QStringLiteral("pixman"));
    QString program = sway;
    QStringList arguments{QStringLiteral("-c"), config.fileName()};
    if (geteuid() == 0) {
        // sway refuses to run as root: as nobody, in folders nobody owns.
        const passwd *nobody = getpwnam("nobody");
        const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        if (!nobody || setpriv.isEmpty())
            return fail(
                QStringLiteral("running as root, and there is no user nobody or no setpriv to run sway as"),
                true);
        // sway creates its sockets in the runtime folder and may write to its home, so these must
        // belong to nobody before it starts. The configuration file stays with root, since sway
        // only reads it.
        for (const QString &path : {runtimeDir, folder.filePath(QStringLiteral("home")),
                                    folder.filePath(QStringLiteral("home/.config"))})
            if (chown(QFile::encodeName(path).constData(), nobody->pw_uid, nobody->pw_gid) != 0)
                return fail(QStringLiteral("cannot give the runtime folder to nobody"));
        // The whole sway command becomes the tail of a setpriv command. With user and group 65534
        // it reads: setpriv --reuid=65534 --regid=65534 --clear-groups sway -c, then the
        // configuration's path. setpriv replaces itself with sway, so the QProcess still holds the
        // compositor's own pid and terminate() or kill() reach it directly.
        arguments.prepend(sway);
        arguments =
            QStringList{QStringLiteral("--reuid=%1").arg(nobody->pw_uid),
                        QStringLiteral("--regid=%1").arg(nobody->pw_gid), QStringLiteral("--clear-groups")}
            + arguments;
        program = setpriv;
    }
    compositor = &launch(program, arguments, environment, QStringLiteral("sway.log"));
    const QDir run(runtimeDir);
    const bool up = spinUntil(
        [&] {
            // QDir counts sockets as system entries, so a filter for plain files would not list
            // them.
            const QStringList ipc = run.entryList({QStringLiteral("sway-ipc.*.sock")}, QDir::System);
            const QStringList sockets = run.entryList({QStringLiteral("wayland-*")}, QDir::System);
            // A display wayland-1 comes with a lock file wayland-1.lock, which is no display name
            // and is passed over.
            for (const QString &socket : sockets)
                if (!socket.endsWith(QLatin1String(".lock")))
                    display = socket;
            if (!ipc.isEmpty())
                swaySocket = run.filePath(ipc.constFirst());
            // The two sockets may appear in different rounds of the polling. What one round finds
            // stays in the members, and the wait goes on until both are known or sway has ended.
            return (!display.isEmpty() && !swaySocket.isEmpty())
                   || compositor->state() == QProcess::NotRunning;
        },
        20000);
    if (!up || compositor->state() == QProcess::NotRunning)
        return fail(QStringLiteral("sway did not start: ") + folder.filePath(QStringLiteral("sway.log")));
    return true;
}

// Starts KWin on a virtual 1024x768 screen, then waits up to 20 seconds for its socket.
bool WaylandDesktop::startKwin()
{
    const QString kwin = QStandardPaths::findExecutable(QStringLiteral("kwin_wayland"));
    if (kwin.isEmpty())
        return fail(QStringLiteral("no kwin_wayland to start (install kwin-wayland)"), true);
    // The installed program carries a file capability that a container may
    // refuse to grant ("Operation not permitted"): a plain copy runs, under
    // the same name, which KWin's own platform plugin looks for.
    const QString copy = folder.filePath(QStringLiteral("bin/kwin_wayland"));
    QDir().mkpath(folder.filePath(QStringLiteral("bin")));
    // QFile::copy never overwrites, so a second start() on the same desktop would fail here. It
    // carries over the permissions, which keeps the copy executable.
    if (!QFile::copy(kwin, copy))
        return fail(QStringLiteral("cannot copy kwin_wayland"));
    // A fixed name is enough: the socket lies in this desktop's own runtime folder, so it cannot
    // clash with another desktop's.
    display = QStringLiteral("wayland-tolvane");
    QProcessEnvironment environment = cleanEnvironment(folder.filePath(QStringLiteral("home")), runtimeDir);
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
    // No GPU here: KWin paints with QPainter.
    environment.insert(QStringLiteral("KWIN_COMPOSE"), QStringLiteral("Q"));
    environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("KDE"));
    compositor = &launch(copy,
                         {QStringLiteral("--virtual"), QStringLiteral("--socket"), display,
                          QStringLiteral("--no-lockscreen"), QStringLiteral("--width"),
                          QStringLiteral("1024"), QStringLiteral("--height"), QStringLiteral("768")},
                         environment, QStringLiteral("kwin.log"));
    if (!spinUntil(
            [&] {
                return QFile::exists(QDir(runtimeDir).filePath(display))
                       || compositor->state() == QProcess::NotRunning;
            },
            20000)
        || compositor->state() == QProcess::NotRunning)
        return fail(QStringLiteral("kwin_wayland did not start: ")
                    + folder.filePath(QStringLiteral("kwin.log")));
    return true;
}

// Starts the KDE backend first and the portal frontend second, each awaited by its bus name. The
// bus starts no services on demand, so a frontend that came first would find no backend to talk
// to.
bool WaylandDesktop::startKdePortal()
{
    // Debian keeps the KDE backend in the architecture's own libexec.
    QString backend;
    // Looks in folders such as /usr/lib/x86_64-linux-gnu/libexec. If several architectures have
    // the backend, the last one listed wins, and a copy in /usr/libexec takes precedence over them
    // all.
    for (const QString &candidate :
         QDir(QStringLiteral("/usr/lib")).entryList({QStringLiteral("*-linux-gnu*")}, QDir::Dirs))
        if (QFile::exists(QStringLiteral("/usr/lib/%1/libexec/xdg-desktop-portal-kde").arg(candidate)))
            backend = QStringLiteral("/usr/lib/%1/libexec/xdg-desktop-portal-kde").arg(candidate);
    if (QFile::exists(QStringLiteral("/usr/libexec/xdg-desktop-portal-kde")))
        backend = QStringLiteral("/usr/libexec/xdg-desktop-portal-kde");
    const QString frontend = QStringLiteral("/usr/libexec/xdg-desktop-portal");
    if (!QFile::exists(backend) || !QFile::exists(frontend))
        return fail(QStringLiteral("no RemoteDesktop portal for KDE (install xdg-desktop-portal and "
                                   "xdg-desktop-portal-kde)"),
                    true);
    QProcessEnvironment environment = clientEnvironment();
    environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("KDE"));
    // The platform choice is for the backend, which shows windows. The frontend gets the
    // environment without it.
    QProcessEnvironment qtEnvironment = environment;
    qtEnvironment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    launch(backend, {}, qtEnvironment, QStringLiteral("portal-kde.log"));
    if (!awaitBusName(QStringLiteral("org.freedesktop.impl.portal.desktop.kde"), 20000))
        return fail(QStringLiteral("the KDE portal did not start: ")
                    + folder.filePath(QStringLiteral("portal-kde.log")));
    environment.insert(QStringLiteral("XDG_DESKTOP_PORTAL_DIR"), portalsOnly(QStringLiteral("kde")));
    portal = &launch(frontend, {}, environment, QStringLiteral("portal.log"));
    if (!awaitBusName(QStringLiteral("org.freedesktop.portal.Desktop"), 20000))
        return fail(QStringLiteral("xdg-desktop-portal did not start: ")
                    + folder.filePath(QStringLiteral("portal.log")));
    return true;
}

// Starts the accessibility bus and then mutter, headless. Python is checked here although only
// answerDialog() runs it, so that a lack of it shows up as a program not installed and not as a
// dialog left unanswered.
bool WaylandDesktop::startMutter()
{
    const QString mutter = QStandardPaths::findExecutable(QStringLiteral("mutter"));
    const QString accessibility = QStringLiteral("/usr/libexec/at-spi-bus-launcher");
    if (mutter.isEmpty() || !QFile::exists(accessibility)
        || !QFile::exists(QStringLiteral("/usr/bin/python3")))
        return fail(
            QStringLiteral(
                "no mutter, AT-SPI or Python to start (install mutter, at-spi2-core and python3-pyatspi)"),
            true);
    QProcessEnvironment environment = cleanEnvironment(folder.filePath(QStringLiteral("home")), runtimeDir);
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
    environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("GNOME"));
    // The portal's dialog is answered through the accessibility bus.
    launch(accessibility, {QStringLiteral("--launch-immediately")}, environment,
           QStringLiteral("at-spi.log"));
    if (!awaitBusName(QStringLiteral("org.a11y.Bus"), 20000))
        return fail(QStringLiteral("the accessibility bus did not start: ")
                    + folder.filePath(QStringLiteral("at-spi.log")));
    display = QStringLiteral("wayland-tolvane");
    compositor = &launch(mutter,
                         {QStringLiteral("--headless"), QStringLiteral("--wayland"),
                          QStringLiteral("--no-x11"), QStringLiteral("--virtual-monitor"),
                          QStringLiteral("1024x768"), QStringLiteral("--wayland-display"), display},
                         environment, QStringLiteral("mutter.log"));
    if (!spinUntil(
            [&] {
                return QFile::exists(QDir(runtimeDir).filePath(display))
                       || compositor->state() == QProcess::NotRunning;
            },
            20000)
        || compositor->state() == QProcess::NotRunning)
        return fail(QStringLiteral("mutter did not start: ") + folder.filePath(QStringLiteral("mutter.log")));
    return true;
}

// Follows the same order as the KDE portal: backend, its bus name, then the frontend with a
// portals folder that names just this backend.
bool WaylandDesktop::startGnomePortal()
{
    const QString backend = QStringLiteral("/usr/libexec/xdg-desktop-portal-gnome");
    const QString frontend = QStringLiteral("/usr/libexec/xdg-desktop-portal");
    if (!QFile::exists(backend) || !QFile::exists(frontend))
        return fail(QStringLiteral("no RemoteDesktop portal for GNOME (install xdg-desktop-portal and "
                                   "xdg-desktop-portal-gnome)"),
                    true);
    QProcessEnvironment environment = clientEnvironment();
    environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("GNOME"));
    QProcessEnvironment gtkEnvironment = environment;
    gtkEnvironment.insert(QStringLiteral("GDK_BACKEND"), QStringLiteral("wayland"));
    launch(backend, {}, gtkEnvironment, QStringLiteral("portal-gnome.log"));
    if (!awaitBusName(QStringLiteral("org.freedesktop.impl.portal.desktop.gnome"), 20000))
        return fail(QStringLiteral("the GNOME portal did not start: ")
                    + folder.filePath(QStringLiteral("portal-gnome.log")));
    environment.insert(QStringLiteral("XDG_DESKTOP_PORTAL_DIR"), portalsOnly(QStringLiteral("gnome")));
    portal = &launch(frontend, {}, environment, QStringLiteral("portal.log"));
    if (!awaitBusName(QStringLiteral("org.freedesktop.portal.Desktop"), 20000))
        return fail(QStringLiteral("xdg-desktop-portal did not start: ")
                    + folder.filePath(QStringLiteral("portal.log")));
    return true;
}

// Each call starts a new script and makes it the one that answered() asks about. An earlier script
// stays in the process list and is ended by the destructor if it still runs.
void WaylandDesktop::answerDialog(bool allow)
{
    QProcessEnvironment environment = clientEnvironment();
    answerer = &launch(QStringLiteral("/usr/bin/python3"),
                       {QStringLiteral(TOLVANE_ANSWER_GNOME_DIALOG),
                        allow ? QStringLiteral("allow") : QStringLiteral("refuse"), QStringLiteral("60")},
                       environment, QStringLiteral("answer.log"));
}

// Blocks for up to 30 seconds while the script runs. A script still running after that, one that
// crashed and one with a nonzero exit code all count as no answer, as does asking before
// answerDialog() was called.
bool WaylandDesktop::answered()
{
    if (!answerer)
        return false;
    if (answerer->state() != QProcess::NotRunning)
        answerer->waitForFinished(30000);
    return answerer->state() == QProcess::NotRunning && answerer->exitStatus() == QProcess::NormalExit
           && answerer->exitCode() == 0;
}

// Polls this desktop's own bus, not the session bus of the test. Only the name is watched, not the
// process meant to own it, so a program that dies early is noticed when the time runs out.
bool WaylandDesktop::awaitBusName(const QString &name, int milliseconds)
{
    // Qt keeps bus connections in a table by name. The object's address keeps two desktops alive
    // at once from sharing an entry.
    const QString connectionName =
        QStringLiteral("tolvane-test-") + QString::number(reinterpret_cast<quintptr>(this));
    QDBusConnection bus = QDBusConnection::connectToBus(busAddress, connectionName);
    // The connection is checked first, because a failed one has no bus interface to ask.
    const bool owned =
        bus.isConnected()
        && spinUntil([&] { return bus.interface()->isServiceRegistered(name).value(); }, milliseconds);
    // Removes the name from Qt's table, so the next call opens a fresh connection under it.
    QDBusConnection::disconnectFromBus(connectionName);
    return owned;
}

// Builds a folder holding a single .portal file and returns its path, for the frontend's
// XDG_DESKTOP_PORTAL_DIR. For "kde" that file is portals/kde.portal.
QString WaylandDesktop::portalsOnly(const QString &backend)
{
    // The portal would otherwise start every backend installed (GTK's too)
    // to find the interfaces that this desktop's own has not.
    const QString portals = folder.filePath(QStringLiteral("portals"));
    QDir().mkpath(portals);
    QFile::copy(QStringLiteral("/usr/share/xdg-desktop-portal/portals/%1.portal").arg(backend),
                QStringLiteral("%1/%2.portal").arg(portals, backend));
    return portals;
}

// Of use once the compositor is up: before that, the display is still empty. The portal steps call
// it too, as portals are clients like the rest.
QProcessEnvironment WaylandDesktop::clientEnvironment() const
{
    QProcessEnvironment environment = cleanEnvironment(folder.filePath(QStringLiteral("home")), runtimeDir);
    environment.insert(QStringLiteral("WAYLAND_DISPLAY"), display);
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
    // Only startSway() fills this in, so KDE and GNOME clients do not get the variable.
    if (!swaySocket.isEmpty())
        environment.insert(QStringLiteral("SWAYSOCK"), swaySocket);
    // As a desktop's session sets it for its programs.
    environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), kind == Kind::Gnome ? QStringLiteral("GNOME")
                                                              : kind == Kind::Kde ? QStringLiteral("KDE")
                                                                                  : QStringLiteral("sway"));
    return environment;
}

// kill() gives the compositor no chance to tidy up or say goodbye to its clients. The process
// object stays in the list, where the destructor finds it ended. Nothing happens if it never
// started or has already ended.
void WaylandDesktop::killCompositor()
{
    if (compositor && compositor->state() != QProcess::NotRunning) {
        compositor->kill();
        compositor->waitForFinished(5000);
    }
}

// Ends the frontend only: the desktop's backend keeps running. On sway no portal is started, so
// this does nothing there.
void WaylandDesktop::killPortal()
{
    if (portal && portal->state() != QProcess::NotRunning) {
        portal->kill();
        portal->waitForFinished(5000);
    }
}
