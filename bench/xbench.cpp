// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// What a user gets, measured from outside on a real X server: an Xvfb that
// this benchmark starts itself, presses made through XTEST, a loopback peer
// that stamps when each word arrives, and every program and baseline in a
// process of its own, started from exec. Baselines and Tolvane take turns
// round by round, so that a noisy moment of the machine hits them alike.
//
//   tolvane_xbench [--rounds N] [--markdown FILE] [--only startup|presses|flood]
//                  [--quiet-wait SECONDS] [--peer stamping|spinning]
//   tolvane_xbench --only instructions
//
// --only instructions counts, under callgrind, the instructions that the
// program's own thread runs from the key event to the send, for the access
// key and Page Down of Tolvane and of the Qt floor: a figure that a busy
// machine does not change.

#include "benchLayout.h"
#include "blockingPeer.h"
#include "quietMachine.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Runs graphical programs on a private X server and measures how soon they paint, how soon a press
// reaches a loopback peer, and how they cope with a flood from that peer. For each measurement a
// BlockingPeer is made first, because Run hands its port to the program; start() then waits for
// the first paint and, where asked, for the connection. A Presser sends input and turns the peer's
// arrival times into delays. The values gather in the global figures, split by round, from which
// main prints medians and a Markdown table. A paint time needs a still screen beforehand, since
// damage anywhere on the root window counts as the first paint.
extern char **environ;

namespace {

// Goes through microseconds so that fractions of a millisecond survive: 0.5 becomes 500 us, where
// whole milliseconds would give no sleep at all.
void sleepMs(double ms)
{
    std::this_thread::sleep_for(std::chrono::microseconds(static_cast<long>(ms * 1000)));
}

// ---------------------------------------------------------------- the server

class XServer
{
  public:
    // With -displayfd, Xvfb picks a free display number itself and writes it, ended by a newline,
    // to the inherited pipe. That line also tells that the server is ready for connections, so no
    // fixed number and no retry loop are needed.
    XServer()
    {
        int fds[2];
        if (::pipe(fds) != 0)
            throw std::runtime_error("no pipe for Xvfb");
        pid = ::fork();
        if (pid == 0) {
            ::close(fds[0]);
            // The descriptor's number goes on the command line; pipe() leaves the descriptor open
            // across exec, so Xvfb can write to it.
            const std::string fd = std::to_string(fds[1]);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten",
                     "tcp", "-noreset", static_cast<char *>(nullptr));
            // Reached when exec fails. _Exit skips the exit handlers and stdio buffers copied from
            // the parent, and ending the child closes its write end.
            std::_Exit(127);
        }
        ::close(fds[1]);
        std::string number;
        pollfd readable{fds[0], POLLIN, 0};
        char c = 0;
        // Ends at the newline, at end of file, or when 10 s pass without a byte. The parent has
        // closed its own write end, so a child that dies early shows up here as end of file
        // instead of a wait.
        while (::poll(&readable, 1, 10000) == 1 && ::read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(fds[0]);
        if (number.empty()) {
            // A constructor that throws gets no destructor call, so the child has to be ended by
            // hand here and below.
            stop();
            throw std::runtime_error("Xvfb did not start (is the xvfb package installed?)");
        }
        name = ":" + number;
        display = XOpenDisplay(name.c_str());
        int major = 0, minor = 0, event = 0, error = 0;
        // The order matters: a null display stops the chain before the extension queries use it.
        // The DAMAGE query also fills in damageEvent, which the event loops need to recognise
        // their events.
        if (!display || !XTestQueryExtension(display, &event, &error, &major, &minor)
            || !XDamageQueryExtension(display, &damageEvent, &error)) {
            stop();
            throw std::runtime_error("no XTEST or DAMAGE on the Xvfb");
        }
        root = DefaultRootWindow(display);
        // Everything drawn anywhere on the screen damages the root window.
        damage = XDamageCreate(display, root, XDamageReportNonEmpty);
        // Waits until the server has handled the request, so that the damage object exists before
        // a program can draw.
        XSync(display, False);
    }
    ~XServer() { stop(); }

    const std::string &displayName() const { return name; }

    // Forgets what was drawn so far, and waits for the screen to be still.
    void settle()
    {
        // Comes back after 60 ms in a row without drawing. There is no upper limit: something that
        // draws more often than that keeps the loop going.
        for (;;) {
            // Emptying the damage also rearms it. At the NonEmpty level the server sends an event
            // when the region turns from empty to non-empty, so without this step later drawing
            // would go unreported.
            XDamageSubtract(display, damage, None, None);
            XSync(display, False);
            bool drawn = false;
            while (XPending(display)) {
                XEvent event;
                XNextEvent(display, &event);
                drawn = drawn || event.type == damageEvent + XDamageNotify;
            }
            // When waitForDamage sees drawing, it has taken the event and emptied the region
            // itself, and the loop begins a new 60 ms of watching.
            if (!drawn && waitForDamage(nowNs() + 60'000'000) < 0)
                return;
        }
    }

    // The time at which the next drawing reached the server, or -1.
    std::int64_t waitForDamage(std::int64_t deadline)
    {
        // The deadline is a point on the nowNs() clock, not a duration. Events of other types are
        // read and dropped.
        for (;;) {
            // Xlib's queue has to be emptied before the poll: an event already read into it no
            // longer makes the socket readable, and the poll would sleep past it.
            while (XPending(display)) {
                XEvent event;
                XNextEvent(display, &event);
                if (event.type == damageEvent + XDamageNotify) {
                    // The time is taken when this process reads the event, before the requests
                    // that rearm the damage, so their cost stays out of the result.
                    const std::int64_t at = nowNs();
                    XDamageSubtract(display, damage, None, None);
                    XFlush(display);
                    return at;
                }
            }
            const std::int64_t left = deadline - nowNs();
            if (left <= 0)
                return -1;
            // The timeout is rounded up by 1 ms. With 0.4 ms left the division gives 0, and a poll
            // of 0 ms would turn the rest of the wait into a busy loop.
            pollfd readable{ConnectionNumber(display), POLLIN, 0};
            ::poll(&readable, 1, int(left / 1'000'000) + 1);
        }
    }

    // Position and size come from the attributes of a direct child of the root window, so x and y
    // are screen coordinates that moveTo() can use.
    struct Place
    {
        Window window = 0;
        int x = 0, y = 0, width = 0, height = 0;
    };

    // The shown top-level window of that process.
    Place findWindow(pid_t owner, int timeoutMs)
    {
        // False creates the atom if no client has used it yet, so the lookup works even before the
        // program has set the property.
        const Atom netWmPid = XInternAtom(display, "_NET_WM_PID", False);
        const std::int64_t deadline = nowNs() + std::int64_t(timeoutMs) * 1'000'000;
        while (nowNs() < deadline) {
            Window rootReturn = 0, parent = 0, *children = nullptr;
            unsigned count = 0;
            // Looks at the root's direct children alone. That finds top-level windows because no
            // window manager is started here that could put them inside frames of its own.
            XQueryTree(display, root, &rootReturn, &parent, &children, &count);
            for (unsigned i = 0; i < count; ++i) {
                XWindowAttributes attributes;
                // A window that is not mapped yet is passed over and looked at again in the next
                // turn, 5 ms later.
                if (!XGetWindowAttributes(display, children[i], &attributes)
                    || attributes.map_state != IsViewable)
                    continue;
                Atom type = 0;
                int format = 0;
                unsigned long items = 0, after = 0;
                unsigned char *data = nullptr;
                if (XGetWindowProperty(display, children[i], netWmPid, 0, 1, False, XA_CARDINAL, &type,
                                       &format, &items, &after, &data)
                        == Success
                    && data && items == 1) {
                    // Xlib hands out 32-bit properties as an array of long, even where long has 64
                    // bits, so the value is read as a long and not as a 32-bit integer.
                    const long value = *reinterpret_cast<long *>(data);
                    XFree(data);
                    if (value == owner) {
                        const Place place{children[i], attributes.x, attributes.y, attributes.width,
                                          attributes.height};
                        // The list belongs to the caller of XQueryTree, so it is freed on this
                        // early way out as well as at the end of each turn.
                        XFree(children);
                        return place;
                    }
                } else if (data) {
                    XFree(data);
                }
            }
            if (children)
                XFree(children);
            sleepMs(5);
        }
        throw std::runtime_error("the program's window did not show");
    }

    // What a window manager does for a window that has just been mapped.
    void focus(Window window)
    {
        // Without a window manager nobody else gives the new window the keyboard focus, and the
        // keys faked later would not reach it.
        XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
        XSync(display, False);
    }
    void moveTo(int x, int y)
    {
        // Screen -1 means the one the pointer is on. The sync makes sure that the pointer has
        // arrived before a button press follows.
        XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
        XSync(display, False);
    }
    void button(bool down)
    {
        // A flush sends the request without waiting for an answer, so no round trip to the server
        // is added between the caller's time stamp and its wait for the word.
        XTestFakeButtonEvent(display, 1, down, CurrentTime);
        XFlush(display);
    }
    void key(KeySym symbol, bool down)
    {
        // XTEST takes keycodes, so the symbol is looked up in the server's keyboard mapping first.
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, symbol), down, CurrentTime);
        XFlush(display);
    }

  private:
    // Called by the destructor and by the constructor's failure paths, at any stage of the set-up.
    // Each handle is reset after its release, so a second call does nothing.
    void stop()
    {
        if (display) {
            XCloseDisplay(display);
            display = nullptr;
        }
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
            pid = -1;
        }
    }

    pid_t pid = -1;
    std::string name;
    Display *display = nullptr;
    Window root = 0;
    // Number of the extension's first event, assigned by the server at run time; XDamageNotify is
    // added to it to get the type to compare with.
    int damageEvent = 0;
    // One object on the root window serves for the server's whole life; it is emptied between
    // measurements rather than made anew.
    Damage damage = 0;
};

// --------------------------------------------------------------- a program

long procField(pid_t pid, const char *file, const char *field)
{
    // Finds the first line that begins with the field and reads the number behind it. For
    // "VmRSS:", a line "VmRSS:   52340 kB" gives 52340, as atol skips the blanks and stops at the
    // unit. The field has to include its colon.
    std::ifstream in("/proc/" + std::to_string(pid) + "/" + file);
    std::string line;
    const std::size_t length = std::strlen(field);
    while (std::getline(in, line)) {
        if (line.compare(0, length, field) == 0)
            return std::atol(line.c_str() + length);
    }
    // Also the result when the file cannot be opened, for instance because the process has gone.
    return -1;
}
long residentKiB(pid_t pid)
{
    return procField(pid, "status", "VmRSS:");
}
// CPU time that the process's threads have run, in ns: unlike the clock on
// the wall, it does not count waiting for a busy machine.
double cpuMs(pid_t pid)
{
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR *folder = ::opendir(tasks.c_str());
    if (!folder)
        return -1;
    // Adds up in ns over the threads that exist now and returns ms. A thread that has already
    // ended has no folder here, so its time is not in the sum.
    double ns = 0;
    while (const dirent *entry = ::readdir(folder)) {
        if (entry->d_name[0] == '.')
            continue;
        std::ifstream in(tasks + "/" + entry->d_name + "/schedstat");
        // The first number in schedstat is the time spent running; the ones after it, such as the
        // wait for a processor, are left unread. If the thread ends before its file is read, it
        // adds nothing.
        double running = 0;
        if (in >> running)
            ns += running;
    }
    ::closedir(folder);
    return ns / 1e6;
}
// The counter covers what read calls returned on whatever descriptor since the process began, so a
// single figure means little; flood() works with the difference from an earlier one.
long bytesRead(pid_t pid)
{
    return procField(pid, "io", "rchar:");
}

// What Run needs to start a program, and the label under which its figures are stored and printed.
struct Program
{
    std::string label;
    // Has to be a full path or one relative to the working directory, as posix_spawn does not
    // search PATH.
    std::string path;
    // "PORT" stands for the peer's port, "FOLDER" for the run's own folder.
    std::vector<std::string> arguments;
    // Marks the program that connects when its access key is pressed; start() sends that key. The
    // button baselines are given the port as an argument instead.
    bool isTolvane = false;
};

// One run of a program: its own settings folder, its own peer.
class Run
{
  public:
    // The peer has to be listening already, because its port is written into the settings and the
    // arguments before the program starts.
    Run(const Program &program, const XServer &server, BlockingPeer &peer)
    {
        // A writable array, since mkdtemp puts the chosen name in place of the X's.
        char folderName[] = "/tmp/tolvane-xbench-XXXXXX";
        if (!::mkdtemp(folderName))
            throw std::runtime_error("no temporary folder");
        folder = folderName;
        // Where Tolvane looks for its remembered address and port.
        std::ofstream(folder + "/Tolvane.conf")
            << "[Settings]\nRemote%20IP=127.0.0.1\nRemote%20Port=" << peer.port() << "\n";
        std::vector<std::string> environment;
        for (char **entry = environ; *entry; ++entry) {
            const std::string text = *entry;
            // Drops the inherited values of the four variables set below. With two entries of one
            // name, which one the program sees would depend on how it searches. Comparing
            // rfind(..., 0) with 0 is a test for a prefix.
            if (text.rfind("DISPLAY=", 0) != 0 && text.rfind("QT_QPA_PLATFORM=", 0) != 0
                && text.rfind("XDG_CONFIG_HOME=", 0) != 0 && text.rfind("XDG_RUNTIME_DIR=", 0) != 0)
                environment.push_back(text);
        }
        environment.push_back("DISPLAY=" + server.displayName());
        // Makes Qt programs draw on the Xvfb even when the benchmark is started from a session
        // that selects another platform.
        environment.push_back("QT_QPA_PLATFORM=xcb");
        environment.push_back("XDG_CONFIG_HOME=" + folder);
        environment.push_back("XDG_RUNTIME_DIR=" + folder);
        std::vector<std::string> arguments{program.path};
        for (std::string argument : program.arguments) {
            // PORT has to be the whole argument, while FOLDER may stand inside one, as in
            // "--callgrind-out-file=FOLDER/callgrind.out"; its first occurrence is replaced.
            if (argument == "PORT")
                argument = std::to_string(peer.port());
            const std::size_t at = argument.find("FOLDER");
            if (at != std::string::npos)
                argument.replace(at, 6, folder);
            arguments.push_back(argument);
        }

        // These arrays point into the strings above, so arguments and environment must not change
        // from here until the spawn. Both lists end with a null pointer, as exec requires.
        std::vector<char *> argv, envp;
        for (std::string &argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        for (std::string &entry : environment)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Standard output and error share one file in the run's folder, which keeps the programs'
        // messages out of the benchmark's own report.
        const std::string log = folder + "/output.txt";
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        // Taken right before the spawn, so exec, loading of libraries and the program's own start
        // all count towards the first paint.
        startedNs = nowNs();
        const int failed =
            posix_spawn(&pid, program.path.c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (failed)
            throw std::runtime_error("cannot start " + program.path);
    }
    ~Run()
    {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        // Comes after the wait, when the killed program can no longer write into the folder.
        std::system(("rm -rf '" + folder + "'").c_str());
    }

    pid_t pid = -1;
    std::int64_t startedNs = 0;
    std::string folder;
};

// ------------------------------------------------------------------ figures

struct Series
{
    // The outer index is the round. A round without a value for this figure stays as an empty
    // list, which roundMedians() skips.
    std::vector<std::vector<double>> rounds;
    void add(int round, double value)
    {
        if (int(rounds.size()) <= round)
            rounds.resize(round + 1);
        rounds[round].push_back(value);
    }
    std::vector<double> all() const
    {
        std::vector<double> values;
        for (const auto &round : rounds)
            values.insert(values.end(), round.begin(), round.end());
        return values;
    }
};

// Takes the values by copy because it sorts them. The index is q times the count, rounded down: 15
// values at 0.5 give index 7, the middle one; 40 values give index 20, the upper of the two middle
// ones. The clamp keeps q = 1 inside the list, and an empty list gives 0.
double quantile(std::vector<double> values, double q)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(q * double(values.size())))];
}

struct Spread
{
    double min = 0, median = 0, max = 0;
};

// Each round's median; then the least, middle and greatest of those.
Spread roundMedians(const Series &series)
{
    // Taking a median per round first gives each round the same weight, however many presses it
    // holds. For seven rounds the result is the first, fourth and seventh of the sorted medians.
    std::vector<double> medians;
    for (const auto &round : series.rounds) {
        if (!round.empty())
            medians.push_back(quantile(round, 0.5));
    }
    if (medians.empty())
        return {};
    std::sort(medians.begin(), medians.end());
    return {medians.front(), medians[medians.size() / 2], medians.back()};
}

// Filled by the measurements, read by the reports. Adding to a std::map leaves references to its
// other entries valid, so the reports can hold several series at once.
std::map<std::string, Series> figures;
// Counts timeouts in Presser::arrival() over all programs and rounds; a lost press adds no delay
// to the figures.
int lost = 0;

// Creates an empty series on first use, so asking for a figure that was never measured is allowed
// and yields zeros in the reports.
Series &figure(const std::string &what, const std::string &who)
{
    return figures[what + "|" + who];
}

// -------------------------------------------------------------- the rounds

struct Settings
{
    int rounds = 7;
    int mousePresses = 40;
    int keyPresses = 15;
    std::uint64_t floodBytes = 1ull << 30;
    // How the peer sees a word arrive (--peer spinning: the way this
    // benchmark once did, which queued the programs' threads behind it).
    BlockingPeer::Reading peer = BlockingPeer::Reading::Stamping;
    // How long each round waits for a quiet machine before it measures anyway.
    int quietWaitSeconds = 30;
};

// Presses the button at the spot of Forward; returns the word's delay from
// the release (or the access key) to the peer's read, in us, or -1.
struct Presser
{
    XServer &server;
    BlockingPeer &peer;
    int connection;
    // Bytes the peer should have received on this connection in total after the latest press, not
    // for that press alone.
    std::uint64_t expected = 0;
    std::int64_t timeoutNs = 2'000'000'000LL;
    double altHoldMs = 3;

    double mouse(double holdMs)
    {
        server.button(true);
        sleepMs(holdMs);
        // Stamped before the request goes out, so the path through XTEST and the X server is part
        // of the delay. The time for which the button was held is not.
        const std::int64_t released = nowNs();
        server.button(false);
        return arrival(released);
    }
    double accessKey()
    {
        server.key(XK_Alt_L, true);
        sleepMs(altHoldMs);
        const std::int64_t pressed = nowNs();
        server.key(XK_f, true);
        // The keys are let go after the word has arrived or the wait has run out, so handling
        // their release does not fall into the measured stretch.
        const double delay = arrival(pressed);
        server.key(XK_f, false);
        server.key(XK_Alt_L, false);
        return delay;
    }
    // What a presenter's clicker sends for the next slide.
    double pageDown()
    {
        const std::int64_t pressed = nowNs();
        server.key(XK_Next, true);
        const double delay = arrival(pressed);
        server.key(XK_Next, false);
        return delay;
    }
    double arrival(std::int64_t from)
    {
        // The peer counts bytes over the whole connection, so each press moves the goal on by one
        // word: the third press waits for three words in total.
        expected += benchLayout::wordSize;
        const std::int64_t at = peer.waitFor(connection, expected, timeoutNs);
        if (at < 0) {
            ++lost;
            // Goes back to what really arrived. If the fourth word is lost, the goal returns from
            // four words to three and the next press waits for four; otherwise each later press
            // would wait for a word too many and time out as well.
            expected = peer.received(connection);
            return -1;
        }
        return double(at - from) / 1000.0;
    }
};

// Starts the program, times its first paint and its memory after a second,
// and leaves it connected to the peer with the pointer on its button.
struct Started
{
    // Values of -1 mean not measured. The connection and place stay unset when start() is not
    // asked to connect.
    double firstPaintMs = -1;
    long kib = -1;
    double cpuMs = -1;
    int connection = -1;
    XServer::Place place;
};

// patience stretches every wait, for a program run under valgrind.
Started start(const Program &program, XServer &server, BlockingPeer &peer, Run &run, bool connect,
              int patience = 1)
{
    Started started;
    // The clock runs from the spawn, not from this call. The rounds in main settle the screen
    // before each program starts, so that drawing left over from the one before is not taken for
    // this first paint.
    const std::int64_t painted = server.waitForDamage(run.startedNs + patience * 10'000'000'000LL);
    if (painted < 0)
        throw std::runtime_error(program.label + " painted nothing within 10 s");
    started.firstPaintMs = double(painted - run.startedNs) / 1e6;
    // Memory and CPU time are read at the same age for each program, one second after its start,
    // however early it painted. If the paint came later than that, the loop ends at once.
    const std::int64_t second = run.startedNs + 1'000'000'000LL;
    while (nowNs() < second)
        sleepMs(5);
    // Read before anything is connected or pressed, so programs with and without a connection can
    // be compared.
    started.kib = residentKiB(run.pid);
    started.cpuMs = cpuMs(run.pid);
    if (!connect)
        return started;

    started.place = server.findWindow(run.pid, patience * 5000);
    server.focus(started.place.window);
    // The main window is its client area and the menu bar above it.
    const int top = started.place.height - benchLayout::clientHeight;
    // Aims at the middle of the button. The button's place is given within the client area, so the
    // height of the menu bar is added: a window 24 pixels higher than its client area gives top =
    // 24, one without a menu bar gives 0.
    server.moveTo(started.place.x + benchLayout::buttonLeft + benchLayout::buttonWidth / 2,
                  started.place.y + top + benchLayout::buttonTop + benchLayout::buttonHeight / 2);
    if (program.isTolvane) {
        // Connect, by its access key, to the address and port it remembered.
        server.key(XK_Alt_L, true);
        server.key(XK_c, true);
        server.key(XK_c, false);
        server.key(XK_Alt_L, false);
    }
    // The wait for the window above and the one for the connection are 5 s each, times patience.
    started.connection = peer.acceptNext(patience * 5000);
    if (started.connection < 0)
        throw std::runtime_error(program.label + " did not connect");
    // Until the client's event loop has seen the connection made.
    sleepMs(patience * 200);
    return started;
}

void startupAndPresses(const Program &program, XServer &server, int round, const Settings &settings,
                       bool presses)
{
    // Declared before the run and so destroyed after it: the program is killed while its peer
    // still exists.
    BlockingPeer peer(settings.peer);
    Run run(program, server, peer);
    // Programs that take no presses are not asked to connect either; their window is neither
    // looked for nor focused.
    const Started started = start(program, server, peer, run, presses);
    figure("paint", program.label).add(round, started.firstPaintMs);
    figure("memory", program.label).add(round, double(started.kib) / 1024.0);
    figure("cpu", program.label).add(round, started.cpuMs);
    if (!presses)
        return;
    Presser presser{server, peer, started.connection};
    for (int i = 0; i < settings.mousePresses; ++i) {
        const double delay = presser.mouse(15);
        // A lost press is left out rather than entered as -1, which would pull the median down.
        if (delay >= 0)
            figure("release", program.label).add(round, delay);
        sleepMs(10);
    }
    for (int i = 0; i < settings.keyPresses; ++i) {
        const double delay = presser.accessKey();
        if (delay >= 0)
            figure("accesskey", program.label).add(round, delay);
        // Past the toolkit's 100 ms push, which ignores a key inside it.
        sleepMs(130);
    }
    for (int i = 0; i < settings.keyPresses; ++i) {
        const double delay = presser.pageDown();
        if (delay >= 0)
            figure("pagedown", program.label).add(round, delay);
        sleepMs(130);
    }
}

// A peer that floods the program while the user clicks the button every
// 10 ms: how fast the program drains it, how its memory grows, and how long
// a click waits meanwhile.
void flood(const Program &program, XServer &server, int round, const Settings &settings)
{
    BlockingPeer peer(settings.peer);
    Run run(program, server, peer);
    const Started started = start(program, server, peer, run, true);
    // Lets the drawing caused by the new connection end before the starting values are read.
    server.settle();

    const long before = residentKiB(run.pid);
    const long readBefore = bytesRead(run.pid);
    const double cpuBefore = cpuMs(run.pid);
    // Set by the watcher once the flood is through, or by this thread when time runs out; either
    // way it ends both loops.
    std::atomic<bool> drained{false};
    // Starts at the memory before the flood, so the growth reported at the end cannot be negative.
    std::atomic<long> peak{before};
    std::int64_t floodStart = nowNs();
    // A plain variable is enough: the watcher writes it, and this thread reads it after the join.
    std::int64_t floodEnd = 0;
    // Watches from a thread of its own because this thread spends its time in presses that may
    // each block until a word arrives.
    std::thread watcher([&] {
        const long target = readBefore + long(settings.floodBytes);
        while (!drained) {
            peak = std::max(peak.load(), residentKiB(run.pid));
            const long read = bytesRead(run.pid);
            // Asks for both the peer having sent everything and the program having read that much,
            // since data may still sit in the socket buffers. If the read counter is not
            // available, the peer being done has to do.
            if (peer.floodDone() && (read < 0 || read >= target)) {
                floodEnd = nowNs();
                drained = true;
            }
            sleepMs(0.5);
        }
    });
    // Started after the watcher, so that the growth of memory is sampled from the first bytes on.
    peer.flood(started.connection, settings.floodBytes);
    Presser presser{server, peer, started.connection};
    int clicks = 0;
    std::uint64_t words = 0;
    while (!drained) {
        // Held for 3 ms and followed by a pause of 7 ms, which makes the 10 ms between clicks; the
        // wait for the word comes on top.
        const double delay = presser.mouse(3);
        ++clicks;
        if (delay >= 0) {
            ++words;
            // Stored in ms, unlike the other delays, which stay in us and are scaled when printed.
            figure("floodclick", program.label).add(round, delay / 1000.0);
        }
        sleepMs(7);
        if (nowNs() - floodStart > 60'000'000'000LL) {
            // The watcher stops first: a thread left running would end the
            // benchmark on the spot, its Xvfb and programs left behind.
            drained = true;
            watcher.join();
            throw std::runtime_error(program.label + " did not drain the flood within a minute");
        }
    }
    watcher.join();
    peer.joinFlood();
    const double gib = double(settings.floodBytes) / double(1ull << 30);
    // Divided by the size of the flood in GiB, so the figure stays comparable if floodBytes is
    // changed.
    figure("floodcpu", program.label).add(round, (cpuMs(run.pid) - cpuBefore) / gib);
    // MiB per second: 1 GiB drained in half a second gives 1024 / 0.5 = 2048.
    figure("floodrate", program.label)
        .add(round, double(settings.floodBytes) / (1024.0 * 1024.0) / (double(floodEnd - floodStart) / 1e9));
    figure("floodgrowth", program.label).add(round, double(peak - before) / 1024.0);
    figure("floodwords", program.label).add(round, double(words));
    figure("floodclicks", program.label).add(round, double(clicks));
}

// ------------------------------------------------------------- instructions

// The program under callgrind, counting afresh at each key event and writing
// the count out at each send, each thread apart: one file for each press.
Program underCallgrind(const Program &program)
{
    // The copy keeps the label and isTolvane, so start() still presses the access key that
    // connects and the figures are filed under the program's own name.
    Program wrapped = program;
    wrapped.path = "/usr/bin/valgrind";
    wrapped.arguments = {"--tool=callgrind",
                         "--separate-threads=yes",
                         "--zero-before=QWindowSystemInterface::handleExtendedKeyEvent*",
                         "--dump-before=send",
                         "--callgrind-out-file=FOLDER/callgrind.out",
                         program.path};
    // The program's arguments go behind its path, where valgrind passes them on; Run still
    // replaces PORT among them.
    wrapped.arguments.insert(wrapped.arguments.end(), program.arguments.begin(), program.arguments.end());
    return wrapped;
}

// What the program's own thread ran up to the send of dump number part.
long long mainThreadInstructions(const std::string &folder, int part)
{
    // Callgrind adds the dump's number and, with separate threads, the thread's number to the file
    // name; 01 is the main thread.
    std::ifstream in(folder + "/callgrind.out." + std::to_string(part) + "-01");
    for (std::string line; std::getline(in, line);) {
        // Takes the first number behind the colon of whichever of the two lines comes first, or -1
        // if there is no such file or line.
        if (line.rfind("summary:", 0) == 0 || line.rfind("totals:", 0) == 0)
            return std::atoll(line.c_str() + line.find(':') + 1);
    }
    return -1;
}

void instructions(const Program &program, XServer &server, const Settings &settings)
{
    // Callgrind slows a program down many times over, so each wait grows twentyfold: a word gets
    // 40 s instead of 2 s.
    constexpr int patience = 20;
    BlockingPeer peer(settings.peer);
    const Program wrapped = underCallgrind(program);
    Run run(wrapped, server, peer);
    const Started started = start(wrapped, server, peer, run, true, patience);
    Presser presser{server, peer, started.connection};
    presser.timeoutNs *= patience;
    // Alt handled on its own, not in one batch with the letter.
    presser.altHoldMs = 300;
    // One press of each kind first: what a first press sets up is not what
    // every press costs.
    const int presses = settings.keyPresses + 1;
    for (int i = 0; i < presses; ++i) {
        // A missing word ends the measurement at once, because the dumps are told apart by their
        // number alone and a missing send would shift all those after it.
        if (presser.accessKey() < 0)
            throw std::runtime_error(program.label + " sent nothing at its access key under callgrind");
        sleepMs(300);
    }
    for (int i = 0; i < presses; ++i) {
        if (presser.pageDown() < 0)
            throw std::runtime_error(program.label + " sent nothing at Page Down under callgrind");
        sleepMs(300);
    }
    // Dumps are numbered through both loops. With keyPresses at 15 there are 16 presses of each
    // kind: access keys fill dumps 1 to 16 and Page Down 17 to 32, of which 2 to 16 and 18 to 32
    // are read. Each dump is written before its send, so the files are there once the last word
    // has arrived, though the program still runs.
    for (int i = 2; i <= presses; ++i) {
        // Filed under round 0, as this mode has no rounds; main takes the median over all values.
        figure("instructions accesskey", program.label).add(0, double(mainThreadInstructions(run.folder, i)));
        figure("instructions pagedown", program.label)
            .add(0, double(mainThreadInstructions(run.folder, presses + i)));
    }
}

// ----------------------------------------------------------------- reports

std::string machine()
{
    std::string model = "unknown processor";
    std::ifstream cpu("/proc/cpuinfo");
    for (std::string line; std::getline(cpu, line);) {
        if (line.rfind("model name", 0) == 0) {
            // Skips the colon and the blank behind it. The first processor listed stands for the
            // whole machine.
            model = line.substr(line.find(':') + 2);
            break;
        }
    }
    // Stays empty on a system without that file.
    std::string debian;
    std::ifstream("/etc/debian_version") >> debian;
    utsname system{};
    ::uname(&system);
    std::ostringstream text;
    text << model << ", " << std::thread::hardware_concurrency() << " threads, Debian " << debian
         << ", Linux " << system.release << ", Qt " << TOLVANE_QT_VERSION;
    return text.str();
}

std::string today()
{
    // The date is in UTC, so near midnight it can differ from the local one.
    const std::time_t now = std::time(nullptr);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d", std::gmtime(&now));
    return text;
}

std::string number(double value, int decimals)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// "1.23 ms (1.10–1.40)": the median of the round medians, and their range.
std::string spread(const Series &series, double scale, int decimals, const char *unit)
{
    // The scale turns the stored unit into the printed one: a delay kept as 850 us with scale 1e-3
    // and three decimals is shown as 0.850 ms.
    const Spread s = roundMedians(series);
    return number(s.median * scale, decimals) + " " + unit + " (" + number(s.min * scale, decimals) + "–"
           + number(s.max * scale, decimals) + ")";
}

// Tolvane's figure over the baseline's. Two decimals would print a small
// ratio as 0.00, so below 0.1 it keeps two significant digits and says how
// many times faster that is.
std::string ratioText(double r)
{
    // Written as a negation so that NaN, which fails every comparison, also ends up as a dash.
    if (!(r > 0))
        return "–";
    if (r >= 0.1)
        return number(r, 2);
    char text[64];
    // For r = 0.0456 this prints 0.046 and, as 1 / 0.0456 is about 21.9, 22 times faster.
    std::snprintf(text, sizeof text, "%.2g (%.0f× faster)", r, 1.0 / r);
    return text;
}

std::string ratio(const Series &value, const Series &baseline)
{
    // The median of an unmeasured baseline is 0, so this check also keeps a part left out by
    // --only from causing a division by zero.
    const double b = roundMedians(baseline).median;
    return b > 0 ? ratioText(roundMedians(value).median / b) : "–";
}

std::string percentiles(const Series &series, double scale, int decimals, const char *unit)
{
    // Taken over the samples of all rounds together, not per round, so that rare slow presses show
    // even if they fall into a single round.
    const std::vector<double> all = series.all();
    return "p90 " + number(quantile(all, 0.9) * scale, decimals) + ", p99 "
           + number(quantile(all, 0.99) * scale, decimals) + " " + unit;
}

void printSeries(const std::string &what, const std::string &who, double scale, int decimals,
                 const char *unit)
{
    const Series &series = figure(what, who);
    std::printf("  %-32s median %s; %s; %zu samples\n", who.c_str(),
                spread(series, scale, decimals, unit).c_str(),
                percentiles(series, scale, decimals, unit).c_str(), series.all().size());
}

} // namespace

int main(int argc, char *argv[])
{
    Settings settings;
    std::string markdown;
    // "startup", "presses" or "flood": that part alone, to look into it.
    std::string only;
    // Options come in pairs of name and value. An unknown name is skipped together with its value,
    // and a last option without a value is ignored.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--rounds") == 0)
            settings.rounds = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--markdown") == 0)
            markdown = argv[i + 1];
        else if (std::strcmp(argv[i], "--only") == 0)
            only = argv[i + 1];
        else if (std::strcmp(argv[i], "--quiet-wait") == 0)
            settings.quietWaitSeconds = std::max(0, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--peer") == 0)
            settings.peer = std::strcmp(argv[i + 1], "spinning") == 0 ? BlockingPeer::Reading::Spinning
                                                                      : BlockingPeer::Reading::Stamping;
    }
    const Program tolvane{"Tolvane", TOLVANE_PROGRAM, {}, true};
    // The receiver's window, on ports of its own choosing.
    const Program receiverWindow{
        "tolvane-receiver", TOLVANE_RECEIVER, {"--listen", "127.0.0.1:0", "--web", "127.0.0.1:0"}};
    const Program label{"one-label window, Widgets only", TOLVANE_BENCH_WINDOW_NO_NETWORK, {"label"}};
    const Program labelNetwork{"one-label window with Qt Network", TOLVANE_BENCH_WINDOW, {"label"}};
    const Program floor{"Qt floor", TOLVANE_BENCH_QT_BUTTON, {"PORT", "floor"}};
    const Program stock{"stock QPushButton", TOLVANE_BENCH_QT_BUTTON, {"PORT", "stock"}};
    const Program fixedBuffer{"Qt socket, fixed buffer", TOLVANE_BENCH_QT_BUTTON, {"PORT", "qt"}};
    const Program xlib{"raw Xlib", TOLVANE_BENCH_XLIB_BUTTON, {"PORT"}};
    QuietMachine machineLoad;
    try {
        // Lives inside the try block, so the Xvfb is ended when a measurement throws, on the early
        // return, and before the reports are printed.
        XServer server;
        // This mode prints its own lines and leaves before the rounds, so it neither waits for a
        // quiet machine nor builds the table.
        if (only == "instructions") {
            for (const Program *program : {&tolvane, &floor})
                instructions(*program, server, settings);
            std::printf("Instructions of the program's own thread from the key event to the send "
                        "(callgrind; median of %d presses, after a first)\n",
                        settings.keyPresses);
            for (const char *what : {"accesskey", "pagedown"}) {
                const double mine =
                    quantile(figure(std::string("instructions ") + what, tolvane.label).all(), 0.5);
                const double base =
                    quantile(figure(std::string("instructions ") + what, floor.label).all(), 0.5);
                std::printf("  %-10s Tolvane %.0f, Qt floor %.0f: %s\n",
                            std::strcmp(what, "accesskey") == 0 ? "access key" : "Page Down", mine, base,
                            ratioText(mine / base).c_str());
            }
            return 0;
        }
        std::printf("Xvfb on %s; %d rounds\n", server.displayName().c_str(), settings.rounds);
        for (int round = 0; round < settings.rounds; ++round) {
            std::printf("round %d: waiting up to %d s for a quiet machine\n", round + 1,
                        settings.quietWaitSeconds);
            std::fflush(stdout);
            // Gives back the busy share as a fraction, hence the factor of 100. It is printed even
            // when the wait ran out, so that a noisy round can be recognised in the output.
            const double busy = machineLoad.waitForQuiet(settings.quietWaitSeconds);
            std::printf("round %d: %.0f %% busy\n", round + 1, busy * 100);
            std::fflush(stdout);
            // Who goes first changes from round to round.
            std::vector<std::pair<const Program *, bool>> order{
                {&tolvane, true}, {&receiverWindow, false}, {&label, false}, {&labelNetwork, false},
                {&floor, true},   {&stock, true},           {&xlib, true}};
            // Round 0 begins with Tolvane, round 1 with the receiver window, and so on; with the
            // default of seven rounds each of the seven programs goes first once.
            std::rotate(order.begin(), order.begin() + round % order.size(), order.end());
            for (const auto &[program, presses] : order) {
                // Reached with --only flood, which skips all the programs in this list.
                if (!only.empty() && only != "startup" && only != "presses")
                    break;
                // The button baselines have no place in the start-up report, so startup alone
                // leaves them out; Tolvane stays in and runs without its presses.
                if (only == "startup" && presses && !program->isTolvane)
                    continue;
                if (only == "presses" && !presses)
                    continue;
                server.settle();
                startupAndPresses(*program, server, round, settings, presses && only != "startup");
            }
            if (!only.empty() && only != "flood") {
                // The round ends here when the flood is left out, so measured() is called on this
                // path as well as at the end of a full round.
                machineLoad.measured();
                continue;
            }
            const Program *floods[] = {&tolvane, &fixedBuffer};
            // Odd rounds begin with the baseline, so that neither program always has the first
            // turn.
            if (round % 2)
                std::swap(floods[0], floods[1]);
            for (const Program *program : floods) {
                server.settle();
                flood(*program, server, round, settings);
            }
            machineLoad.measured();
        }
    } catch (const std::exception &error) {
        // Figures gathered before the failure are not reported, and the Markdown file is not
        // touched.
        std::fprintf(stderr, "benchmark stopped: %s\n", error.what());
        return 1;
    }

    std::printf("\nExec to the first paint reaching the X server\n");
    for (const Program *p : {&tolvane, &receiverWindow, &label, &labelNetwork})
        printSeries("paint", p->label, 1, 1, "ms");
    std::printf("CPU time of the process in its first second\n");
    for (const Program *p : {&tolvane, &receiverWindow, &label, &labelNetwork})
        printSeries("cpu", p->label, 1, 1, "ms");
    std::printf("Resident memory 1 s after exec\n");
    for (const Program *p : {&tolvane, &receiverWindow, &label, &labelNetwork})
        printSeries("memory", p->label, 1, 1, "MiB");
    for (const auto &[what, title] :
         {std::pair{"release", "Mouse release"}, std::pair{"accesskey", "Access key"},
          std::pair{"pagedown", "Page Down"}}) {
        std::printf("%s to the peer's read\n", title);
        // Delays are stored in us, so 1e-3 turns them into ms.
        for (const Program *p : {&tolvane, &floor, &stock, &xlib})
            printSeries(what, p->label, 1e-3, 3, "ms");
    }
    std::printf("A peer flooding %llu MiB while the button is clicked every 10 ms\n",
                static_cast<unsigned long long>(settings.floodBytes >> 20));
    for (const Program *p : {&tolvane, &fixedBuffer}) {
        printSeries("floodrate", p->label, 1, 0, "MiB/s");
        printSeries("floodgrowth", p->label, 1, 1, "MiB growth");
        printSeries("floodcpu", p->label, 1, 0, "CPU ms per GiB");
        printSeries("floodclick", p->label, 1, 2, "ms click to peer");
    }
    std::printf("presses lost: %d\n", lost);

    // The explicit return type makes this hand out a reference; without it each use would copy the
    // whole series.
    const auto &f = [](const char *what, const Program &p) -> const Series & {
        return figure(what, p.label);
    };
    const auto median = [&](const char *what, const Program &p) { return roundMedians(f(what, p)).median; };
    std::ostringstream table;
    const auto row = [&](const std::string &what, const std::string &mine, const std::string &baseline,
                         const std::string &r, const std::string &goal) {
        // The columns are the measurement, Tolvane's figure, the baseline's, their ratio or
        // difference, and the goal. The goal is plain text: no result is checked against it.
        table << "| " << what << " | " << mine << " | " << baseline << " | " << r << " | " << goal << " |\n";
    };
    const auto ms = [&](const char *what, const Program &p, double scale, int decimals) {
        return spread(f(what, p), scale, decimals, "ms");
    };
    const auto mib = [&](const Program &p) { return spread(f("memory", p), 1, 1, "MiB"); };
    const auto more = [&](const Program &p, const Program &baseline) {
        // Memory is compared as a difference of medians, not as a ratio. The plus sign is added by
        // hand, since number() writes a sign for negative values alone: 52.3 against 50.1 gives
        // +2.2 MiB.
        const double d = median("memory", p) - median("memory", baseline);
        return (d >= 0 ? "+" : "") + number(d, 1) + " MiB";
    };
    row("Receiver window: exec → first paint; RSS at 1 s",
        ms("paint", receiverWindow, 1, 1) + "; " + mib(receiverWindow),
        "one-label window with Qt Network " + ms("paint", labelNetwork, 1, 1) + "; " + mib(labelNetwork),
        ratio(f("paint", receiverWindow), f("paint", labelNetwork)) + "; "
            + more(receiverWindow, labelNetwork),
        "≤ 1.1; ≤ +2 MiB");
    row("Remote: exec → first paint", ms("paint", tolvane, 1, 1),
        "one-label window, Widgets only, " + ms("paint", label, 1, 1),
        ratio(f("paint", tolvane), f("paint", label)), "≤ 1.05");
    row("Remote: RSS 1 s after exec", mib(tolvane), mib(label), more(tolvane, label), "≤ +1.5 MiB");
    // The lower bound avoids dividing by zero when no flood was run; the result is then 0, which
    // ratioText() shows as a dash.
    const double cpuRatio = median("floodcpu", tolvane) / std::max(1e-9, median("floodcpu", fixedBuffer));
    row("Remote: a peer flooding " + std::to_string(settings.floodBytes >> 20) + " MiB, drained",
        spread(f("floodrate", tolvane), 1, 0, "MiB/s") + ", " + spread(f("floodcpu", tolvane), 1, 0, "ms")
            + " CPU per GiB",
        "`QTcpSocket` into a fixed 128 KiB buffer " + spread(f("floodrate", fixedBuffer), 1, 0, "MiB/s")
            + ", " + spread(f("floodcpu", fixedBuffer), 1, 0, "ms"),
        ratio(f("floodrate", tolvane), f("floodrate", fixedBuffer)) + "; " + ratioText(cpuRatio),
        "≥ 1.0; ≤ 1.1");
    // One row for each kind of press, with two ratios: first against the Qt floor, then against
    // raw Xlib.
    for (const auto &[what, title] : {std::pair{"release", "Remote: mouse release on Forward → peer"},
                                      std::pair{"accesskey", "Remote: access key (Alt+F) → peer"},
                                      std::pair{"pagedown", "Remote: Page Down (a clicker) → peer"}}) {
        row(title, ms(what, tolvane, 1e-3, 3),
            "a `QPushButton` subclass that sends before it repaints (the Qt floor) "
                + ms(what, floor, 1e-3, 3) + "; raw Xlib " + ms(what, xlib, 1e-3, 3),
            ratio(f(what, tolvane), f(what, floor)) + "; " + ratio(f(what, tolvane), f(what, xlib)),
            "≤ 1.0 of the Qt floor");
    }
    // The rows from here on are for information: they have no goal, and the two about the stock
    // button have no figure of Tolvane's.
    row("… a stock `QPushButton`, for comparison only: mouse release (it repaints before it clicks)", "–",
        ms("release", stock, 1e-3, 3), "–", "–");
    row("… the same: access key and Page Down (`animateClick()`, 100 ms pushed first, on purpose)", "–",
        ms("accesskey", stock, 1e-3, 1) + "; " + ms("pagedown", stock, 1e-3, 1), "–", "–");
    row("… the flood: growth of resident memory", spread(f("floodgrowth", tolvane), 1, 1, "MiB"),
        spread(f("floodgrowth", fixedBuffer), 1, 1, "MiB"), "–", "–");
    // Already in ms, so no scale is applied. The percentile is taken over the clicks of all rounds
    // together.
    row("… the flood: a click every 10 ms meanwhile, to the peer, 99th percentile",
        number(quantile(f("floodclick", tolvane).all(), 0.99), 2) + " ms",
        number(quantile(f("floodclick", fixedBuffer).all(), 0.99), 2) + " ms", "–", "–");
    const std::string note =
        "Measured on " + today() + ": " + machine() + ". On X (`tolvane_xbench`): an Xvfb of its own, "
        + std::to_string(settings.rounds)
        + " rounds, each program started afresh in every round; each figure is the median of the round "
          "medians, with the least and the greatest round median in brackets.\n";
    const std::string load = machineLoad.describe("On X") + "\n";
    // The same note, table and load text go to the terminal in any case, and to the Markdown file
    // when one is named, replacing what it held.
    std::printf("\n%s\n%s\n%s", note.c_str(), table.str().c_str(), load.c_str());
    // The note, a blank line, the rows, a blank line, the machine's load.
    if (!markdown.empty())
        std::ofstream(markdown) << note << "\n" << table.str() << "\n" << load;
    return 0;
}
