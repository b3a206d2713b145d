// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Benchmarks of the main window in this process, on the offscreen platform:
// what Tolvane's own handler and send add to a press, with no display server
// in the way (tolvane_xbench measures what a user gets on a real one).
// Every figure is printed beside a baseline measured in the same run, with
// the ratio, so that a noisy machine does not mislead. Linux only.

#include "app/appIdentity.h"
#include "app/frmMain.h"
#include "blockingPeer.h"
#include "platform/MessageDisplay.h"
#include "platform/make/makePlatform.h"
#include "platform/qt/QtSettingsStore.h"
#include "platform/qt/QtTcpClient.h"
#include "quietMachine.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

struct CountingMessages final : MessageDisplay
{
    int shown = 0;
    void show(const QString &, MessageIcon, const QString &) override { ++shown; }
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(p * values.size()))];
}

// Tolvane's figure over the baseline's, never printed as 0.00: below 0.1 it
// keeps two significant digits and says how many times faster that is.
std::string ratioText(double value, double baseline)
{
    if (!(baseline > 0) || !(value > 0))
        return "–";
    const double r = value / baseline;
    char text[64];
    if (r >= 0.1)
        std::snprintf(text, sizeof text, "%.2f", r);
    else
        std::snprintf(text, sizeof text, "%.2g (%.0f× faster)", r, 1.0 / r);
    return text;
}

void row(const char *what, double value, double baseline, const char *unit)
{
    std::printf("  %-44s %10.1f %-4s baseline %10.1f %-4s ratio %s\n", what, value, unit, baseline, unit,
                ratioText(value, baseline).c_str());
}

// "14 µs (11–40)": the median, and the least and the greatest.
std::string spreadUs(const std::vector<double> &values)
{
    const auto [least, greatest] = std::minmax_element(values.begin(), values.end());
    char text[96];
    std::snprintf(text, sizeof text, "%.0f µs (%.0f–%.0f)", median(values), *least, *greatest);
    return text;
}

double threadCpuMs()
{
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// A main window connected to the given peer, as a user would connect it.
struct ConnectedWindow
{
    QTemporaryDir folder;
    QtSettingsStore settings{folder.filePath(QStringLiteral("settings.ini"))};
    CountingMessages messages;
    const PlatformBindings bindings = makePlatform();
    QtTcpClient *socket = nullptr;
    std::unique_ptr<frmMain> window;
    int connection = -1;

    explicit ConnectedWindow(BlockingPeer &peer)
    {
        auto counting = std::make_unique<QtTcpClient>();
        socket = counting.get();
        window = std::make_unique<frmMain>(std::move(counting), bindings.with(settings, messages));
        window->show();
        window->findChild<QLineEdit *>(QStringLiteral("txtIP"))->setText(QStringLiteral("127.0.0.1"));
        window->findChild<QLineEdit *>(QStringLiteral("txtPort"))->setText(QString::number(peer.port()));
        QTest::mouseClick(button(QStringLiteral("cmdConnect")), Qt::LeftButton);
        connection = peer.acceptNext();
        QTRY_VERIFY_WITH_TIMEOUT(socket->State() == SocketState::Connected, 5000);
    }

    QPushButton *button(const QString &name) const { return window->findChild<QPushButton *>(name); }

    // A button clicks when the mouse is released over it: the press, and the
    // repaint of the pushed-in button that a hand leaves time for, come
    // before the click and so before the clock starts.
    void pushDown(QPushButton *button) const
    {
        QTest::mousePress(button, Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    void release(QPushButton *button) const { QTest::mouseRelease(button, Qt::LeftButton); }
    void press(QPushButton *button) const
    {
        pushDown(button);
        release(button);
    }
};

void sendPlain(int fd, const char *word, std::size_t size)
{
    ::send(fd, word, size, MSG_NOSIGNAL);
}

std::string pressToPeer()
{
    constexpr int presses = 10000;
    // A peer that never sleeps in recv(): waking it after an idle moment
    // would be counted against the press.
    BlockingPeer peer(BlockingPeer::Reading::Spinning);
    ConnectedWindow client(peer);
    const int plain = peer.plainClient(true);
    const int plainConnection = peer.acceptNext();
    QPushButton *forward = client.button(QStringLiteral("Command1"));

    // The toolkit's minimum: a bare button of the same size and font whose
    // click sends on a plain socket.
    const int bareSocket = peer.plainClient(true);
    const int bareConnection = peer.acceptNext();
    QWidget bareWindow;
    QPushButton bareButton(QStringLiteral("&Forward"), &bareWindow);
    bareButton.setGeometry(forward->geometry());
    bareButton.setFont(forward->font());
    QObject::connect(&bareButton, &QPushButton::clicked, [&] { sendPlain(bareSocket, "command1", 8); });
    bareWindow.resize(client.window->size());
    bareWindow.show();
    if (!QTest::qWaitForWindowExposed(&bareWindow))
        throw std::runtime_error("the bare window did not show");

    std::vector<double> windowUs, plainUs, bareUs;
    std::uint64_t windowBytes = 0, plainBytes = 0, bareBytes = 0;
    for (int i = 0; i < presses + 200; ++i) {
        client.pushDown(forward);
        std::int64_t start = nowNs();
        client.release(forward);
        windowBytes += 8;
        const double pressed = double(peer.waitFor(client.connection, windowBytes) - start) / 1000.0;

        start = nowNs();
        sendPlain(plain, "command1", 8);
        plainBytes += 8;
        const double sent = double(peer.waitFor(plainConnection, plainBytes) - start) / 1000.0;

        client.pushDown(&bareButton);
        start = nowNs();
        client.release(&bareButton);
        bareBytes += 8;
        const double bare = double(peer.waitFor(bareConnection, bareBytes) - start) / 1000.0;
        if (i >= 200) { // after a warm-up
            windowUs.push_back(pressed);
            plainUs.push_back(sent);
            bareUs.push_back(bare);
        }
    }
    // The access key, which sends as it is pressed.
    std::vector<double> keyUs;
    client.window->activateWindow();
    if (!QTest::qWaitForWindowActive(client.window.get()))
        throw std::runtime_error("the main window did not become active");
    constexpr int keyPresses = 100;
    for (int i = 0; i < keyPresses + 10; ++i) {
        // Past the push that the button shows: a key inside it is the same press.
        QTest::qWait(20);
        while (forward->isDown())
            QTest::qWait(5);
        const std::int64_t start = nowNs();
        QTest::keyClick(client.window.get(), Qt::Key_F, Qt::AltModifier);
        windowBytes += 8;
        const double pressed = double(peer.waitFor(client.connection, windowBytes) - start) / 1000.0;
        if (i >= 10)
            keyUs.push_back(pressed);
    }
    ::close(plain);
    ::close(bareSocket);
    std::printf("1. Press to peer, %d presses of Forward (click to the peer's read of the word)\n", presses);
    row("access key, median beside a plain socket's send", median(keyUs), median(plainUs), "us");
    row("median, beside a plain socket's send", median(windowUs), median(plainUs), "us");
    row("99th percentile, beside the same", percentile(windowUs, 0.99), percentile(plainUs, 0.99), "us");
    row("median, beside a bare Qt button's click", median(windowUs), median(bareUs), "us");
    row("99th percentile, beside the same", percentile(windowUs, 0.99), percentile(bareUs, 0.99), "us");
    std::printf("  refused presses: %d\n", client.messages.shown);

    return "| Offscreen, in process: mouse release on Forward to the peer's read | " + spreadUs(windowUs)
           + " | a plain socket's send " + spreadUs(plainUs) + "; a stock Qt button " + spreadUs(bareUs)
           + " | " + ratioText(median(windowUs), median(plainUs)) + "; "
           + ratioText(median(windowUs), median(bareUs)) + " |\n| … access key (Alt+F) | " + spreadUs(keyUs)
           + " | a plain socket's send " + spreadUs(plainUs) + " | "
           + ratioText(median(keyUs), median(plainUs)) + " |\n";
}

// A burst of presses gapMs apart that does not wait for one word before the
// next press, as a fast hand would not: a word held back behind the one
// before it shows as a long delay. Returns each press's delay from its click
// to the peer's read of its word, in us.
template <typename Prepare, typename Fire>
std::vector<double> burstDelays(BlockingPeer &peer, int connection, int gapMs, int count, Prepare prepare,
                                Fire fire)
{
    const std::uint64_t base = peer.received(connection);
    std::vector<std::int64_t> firedAt;
    std::vector<double> delays;
    const auto collect = [&] {
        const std::uint64_t seen = peer.received(connection);
        while (delays.size() < firedAt.size() && seen >= base + (delays.size() + 1) * 8)
            delays.push_back(double(peer.lastReadNs(connection) - firedAt[delays.size()]) / 1000.0);
    };
    const std::int64_t begin = nowNs();
    for (int i = 0; i < count; ++i) {
        prepare();
        while (nowNs() - begin < std::int64_t(i) * gapMs * 1000000LL)
            collect();
        firedAt.push_back(nowNs());
        fire();
    }
    while (delays.size() < firedAt.size())
        collect();
    return delays;
}

double worst(const std::vector<double> &values)
{
    return *std::max_element(values.begin(), values.end());
}

void rapidPresses()
{
    BlockingPeer peer;
    ConnectedWindow client(peer);
    const int plain = peer.plainClient(true);
    const int plainConnection = peer.acceptNext();
    const int nagle = peer.plainClient(false);
    const int nagleConnection = peer.acceptNext();
    QPushButton *back = client.button(QStringLiteral("Command2"));

    std::printf("2. Rapid presses of Back to a peer that never answers (worst click to read)\n");
    const auto nothing = [] {};
    for (int gap : {1, 20}) {
        const int count = gap == 1 ? 500 : 100;
        const auto window = burstDelays(
            peer, client.connection, gap, count, [&] { client.pushDown(back); },
            [&] { client.release(back); });
        const auto plainDelays =
            burstDelays(peer, plainConnection, gap, count, nothing, [&] { sendPlain(plain, "command2", 8); });
        const auto nagleDelays =
            burstDelays(peer, nagleConnection, gap, count, nothing, [&] { sendPlain(nagle, "command2", 8); });
        char label[64];
        std::snprintf(label, sizeof label, "%d presses %d ms apart, worst delay", count, gap);
        row(label, worst(window), worst(plainDelays), "us");
        row("  99th percentile", percentile(window, 0.99), percentile(plainDelays, 0.99), "us");
        std::printf("  %-44s %10.1f us worst, %.1f us 99th percentile\n",
                    "  plain socket without TCP_NODELAY", worst(nagleDelays), percentile(nagleDelays, 0.99));
    }
    std::printf("  refused presses: %d\n", client.messages.shown);
    ::close(plain);
    ::close(nagle);
}

long procSelf(const char *file, const char *field)
{
    std::ifstream in(std::string("/proc/self/") + file);
    const std::size_t length = std::strlen(field);
    for (std::string line; std::getline(in, line);) {
        if (line.compare(0, length, field) == 0)
            return std::atol(line.c_str() + length);
    }
    return -1;
}

// One flood of 1 GiB in a process of its own, so that no earlier run has
// warmed the allocator: the main window, or a bare QTcpSocket that reads
// into a fixed buffer. Prints the rate in MiB/s, the longest time the event
// loop was kept from a 1 ms timer, the growth of resident memory, and the
// CPU time of the event loop's thread (which does all the reading), in ms.
int floodChild(bool window)
{
    constexpr long gib = 1024L * 1024 * 1024;
    BlockingPeer peer;
    std::unique_ptr<ConnectedWindow> client;
    QTcpSocket bare;
    static char buffer[64 * 1024];
    int connection = -1;
    if (window) {
        client = std::make_unique<ConnectedWindow>(peer);
        connection = client->connection;
    } else {
        QObject::connect(&bare, &QTcpSocket::readyRead, [&] {
            while (bare.read(buffer, sizeof buffer) > 0) {
            }
        });
        bare.connectToHost(QStringLiteral("127.0.0.1"), quint16(peer.port()));
        connection = peer.acceptNext();
        if (!bare.waitForConnected(5000))
            throw std::runtime_error("the bare socket did not connect");
    }
    const long readBefore = procSelf("io", "rchar:");
    const long before = procSelf("status", "VmRSS:");
    long peak = before;
    double stallMs = 0;
    QElapsedTimer clock;
    clock.start();
    qint64 lastTick = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        stallMs = std::max(stallMs, double(now - lastTick) / 1e6);
        lastTick = now;
        peak = std::max(peak, procSelf("status", "VmRSS:"));
    });
    ticker.start();
    const double cpuBefore = threadCpuMs();
    peer.flood(connection, std::uint64_t(gib));
    // Reading /proc counts in rchar too: the flood is also over only when
    // its last piece has left the peer.
    while (!peer.floodDone() || procSelf("io", "rchar:") - readBefore < gib)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    peer.joinFlood();
    const double cpu = threadCpuMs() - cpuBefore;
    std::printf("%.1f %.2f %.2f %.1f\n", 1024.0 / seconds, stallMs, double(peak - before) / 1024.0, cpu);
    // Out before anything is torn down: stdout is a pipe here.
    std::fflush(stdout);
    return 0;
}

std::string floodingPeer(const QString &self)
{
    constexpr int rounds = 5;
    std::vector<double> rate[2], stall[2], growth[2], cpu[2];
    for (int i = 0; i < rounds; ++i) {
        for (int kind = 0; kind < 2; ++kind) {
            QList<QByteArray> fields;
            // A child that fails is run once more before the benchmark gives up.
            for (int attempt = 0; attempt < 2 && fields.size() != 4; ++attempt) {
                QProcess child;
                child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
                child.start(self,
                            {kind == 0 ? QStringLiteral("--flood-window") : QStringLiteral("--flood-bare")});
                child.waitForFinished(120000);
                fields = child.readAllStandardOutput().trimmed().split(' ');
            }
            if (fields.size() != 4)
                throw std::runtime_error("a flood child failed twice");
            rate[kind].push_back(fields[0].toDouble());
            stall[kind].push_back(fields[1].toDouble());
            growth[kind].push_back(fields[2].toDouble());
            cpu[kind].push_back(fields[3].toDouble());
        }
    }
    std::printf("3. A peer flooding 1 GiB, each side alone in a process of its own, %d rounds\n", rounds);
    row("drained, median", median(rate[0]), median(rate[1]), "MiB/s");
    row("longest stall of the event loop, median", median(stall[0]), median(stall[1]), "ms");
    row("longest stall of the event loop, worst", worst(stall[0]), worst(stall[1]), "ms");
    row("growth of resident memory, median", median(growth[0]), median(growth[1]), "MiB");
    row("CPU of the event loop's thread per GiB, median", median(cpu[0]), median(cpu[1]), "ms");
    const auto range = [](const std::vector<double> &values, const char *format) {
        const auto [least, greatest] = std::minmax_element(values.begin(), values.end());
        char text[96];
        std::snprintf(text, sizeof text, format, median(values), *least, *greatest);
        return std::string(text);
    };
    // Whether the two ranges overlap: then the difference is within the noise.
    const auto noise = [](const std::vector<double> &a, const std::vector<double> &b) {
        const auto [aLeast, aGreatest] = std::minmax_element(a.begin(), a.end());
        const auto [bLeast, bGreatest] = std::minmax_element(b.begin(), b.end());
        return *aLeast <= *bGreatest && *bLeast <= *aGreatest
                   ? std::string("; the ranges overlap: within the noise")
                   : std::string();
    };
    const double cpuShare = median(cpu[0]) / median(cpu[1]);
    char more[32];
    std::snprintf(more, sizeof more, " (%+.0f %%)", (cpuShare - 1) * 100);
    return "| Offscreen: a peer flooding 1 GiB, each side alone in a process, " + std::to_string(rounds)
           + " rounds: drained | " + range(rate[0], "%.0f MiB/s (%.0f–%.0f)")
           + " | a Qt socket reading into a fixed buffer: " + range(rate[1], "%.0f MiB/s (%.0f–%.0f)") + " | "
           + ratioText(median(rate[0]), median(rate[1])) + noise(rate[0], rate[1])
           + " |\n| … CPU time of the event loop's thread per GiB | " + range(cpu[0], "%.0f ms (%.0f–%.0f)")
           + " | " + range(cpu[1], "%.0f ms (%.0f–%.0f)") + " | " + ratioText(median(cpu[0]), median(cpu[1]))
           + more + noise(cpu[0], cpu[1]) + " |\n| … longest stall of the event loop | "
           + range(stall[0], "%.1f ms (%.1f–%.1f)") + " | " + range(stall[1], "%.1f ms (%.1f–%.1f)")
           + " | |\n";
}

} // namespace

int runBenchmarks(const QStringList &arguments);

int main(int argc, char *argv[])
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir configHome;
    qputenv("XDG_CONFIG_HOME", configHome.path().toLocal8Bit());
    QApplication app(argc, argv);
    applyAppIdentity();
    try {
        if (app.arguments().contains(QStringLiteral("--flood-window")))
            return floodChild(true);
        if (app.arguments().contains(QStringLiteral("--flood-bare")))
            return floodChild(false);
        return runBenchmarks(QCoreApplication::arguments());
    } catch (const std::exception &error) {
        std::fprintf(stderr, "benchmark stopped: %s\n", error.what());
        return 1;
    }
}

// tolvane_bench [press] [rapid] [flood] [--markdown FILE] [--quiet-wait SECONDS]
int runBenchmarks(const QStringList &arguments)
{
    const int waitAt = arguments.indexOf(QStringLiteral("--quiet-wait"));
    const int quietWait = waitAt > 0 ? arguments.value(waitAt + 1).toInt() : 60;
    QuietMachine machineLoad;
    std::printf("waiting up to %d s for a quiet machine\n", quietWait);
    std::fflush(stdout);
    std::printf("%.0f %% busy\n", machineLoad.waitForQuiet(quietWait) * 100);
    const int markdownAt = arguments.indexOf(QStringLiteral("--markdown"));
    const QString markdown = markdownAt > 0 ? arguments.value(markdownAt + 1) : QString();
    const bool all = !arguments.contains(QStringLiteral("press"))
                     && !arguments.contains(QStringLiteral("rapid"))
                     && !arguments.contains(QStringLiteral("flood"));
    const auto wanted = [&](const char *name) {
        return all || arguments.contains(QString::fromLatin1(name));
    };
    std::string rows;
    if (wanted("press"))
        rows += pressToPeer();
    if (wanted("rapid"))
        rapidPresses();
    machineLoad.measured();
    if (wanted("flood")) {
        machineLoad.waitForQuiet(quietWait);
        rows += floodingPeer(QCoreApplication::applicationFilePath());
        machineLoad.measured();
    }
    const std::string load = machineLoad.describe("Offscreen") + "\n";
    std::printf("%s", load.c_str());
    // The rows, a blank line, the machine's load.
    if (!markdown.isEmpty())
        std::ofstream(markdown.toStdString()) << rows << "\n" << load;
    return 0;
}
