// Benchmarks of the main window. Every figure is printed beside a baseline
// measured in the same run, with the ratio, so that a noisy machine does not
// mislead. Linux only: the peer and the memory readings use POSIX and /proc.

#include "app/appIdentity.h"
#include "app/frmMain.h"
#include "blockingPeer.h"
#include "platform/MessageDisplay.h"
#include "platform/QtSettingsStore.h"
#include "platform/QtTcpClient.h"
#include "platform/makePlatform.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QProcess>
#include <QPushButton>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

struct CountingMessages final : MessageDisplay
{
    int shown = 0;
    void show(const QString &, MessageIcon, const QString &) override { ++shown; }
};

// Counts what the window drains, on the way through to the real socket.
class CountingTcpClient final : public TcpClient
{
  public:
    CountingTcpClient()
    {
        connect(&inner, &TcpClient::Closed, this, &TcpClient::Closed);
        connect(&inner, &TcpClient::DataArrival, this, &TcpClient::DataArrival);
        connect(&inner, &TcpClient::Error, this, &TcpClient::Error);
    }
    void setRemoteHost(const QString &host) override { inner.setRemoteHost(host); }
    void setRemotePort(qint32 port) override { inner.setRemotePort(port); }
    qint16 State() const override { return inner.State(); }
    void Close() override { inner.Close(); }
    void Connect() override { inner.Connect(); }
    void SendData(const QString &data) override { inner.SendData(data); }
    void GetData(QString &data) override
    {
        inner.GetData(data);
        drained += data.size();
    }

    qint64 drained = 0;

  private:
    QtTcpClient inner;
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

long residentKiB()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

void row(const char *what, double value, double baseline, const char *unit)
{
    std::printf("  %-44s %10.1f %-4s baseline %10.1f %-4s ratio %5.2f\n", what, value, unit, baseline, unit,
                baseline > 0 ? value / baseline : 0.0);
}

// A main window connected to the given peer, as a user would connect it.
struct ConnectedWindow
{
    QTemporaryDir folder;
    QtSettingsStore settings{folder.filePath(QStringLiteral("settings.ini"))};
    CountingMessages messages;
    const PlatformBindings bindings = makePlatform();
    CountingTcpClient *socket = nullptr;
    std::unique_ptr<frmMain> window;
    int connection = -1;

    explicit ConnectedWindow(BlockingPeer &peer)
    {
        auto counting = std::make_unique<CountingTcpClient>();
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

void pressToPeer()
{
    constexpr int presses = 10000;
    BlockingPeer peer;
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
    ::close(plain);
    ::close(bareSocket);
    std::printf("1. Press to peer, %d presses of Forward (click to the peer's read of the word)\n", presses);
    row("median, beside a plain socket's send", median(windowUs), median(plainUs), "us");
    row("99th percentile, beside the same", percentile(windowUs, 0.99), percentile(plainUs, 0.99), "us");
    row("median, beside a bare Qt button's click", median(windowUs), median(bareUs), "us");
    row("99th percentile, beside the same", percentile(windowUs, 0.99), percentile(bareUs, 0.99), "us");
    std::printf("  refused presses: %d\n", client.messages.shown);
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

// Run in a child process: create and show a window, time it to its first
// paint, and print the time in microseconds and the resident memory in KiB.
int startupChild(bool bare, bool withText)
{
    QTemporaryDir folder;
    QtSettingsStore settings(folder.filePath(QStringLiteral("settings.ini")));
    CountingMessages messages;
    const PlatformBindings bindings = makePlatform();

    struct FirstPaint : QObject
    {
        bool painted = false;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint)
                painted = true;
            return false;
        }
    } firstPaint;
    qApp->installEventFilter(&firstPaint);

    QElapsedTimer timer;
    timer.start();
    std::unique_ptr<QMainWindow> window;
    if (bare) {
        window = std::make_unique<QMainWindow>();
        window->resize(562, 620);
        if (withText)
            window->setCentralWidget(new QLabel(QStringLiteral("Tolvane"), window.get()));
    } else {
        window =
            std::make_unique<frmMain>(std::make_unique<QtTcpClient>(), bindings.with(settings, messages));
    }
    window->show();
    while (!firstPaint.painted)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    const qint64 us = timer.nsecsElapsed() / 1000;
    std::printf("%lld %ld\n", static_cast<long long>(us), residentKiB());
    return 0;
}

void startupAndMemory(const QString &self)
{
    constexpr int runs = 21;
    const QStringList kinds{QStringLiteral("--startup-window"), QStringLiteral("--startup-bare"),
                            QStringLiteral("--startup-label")};
    std::vector<double> us[3], kib[3];
    for (int i = 0; i < runs; ++i) {
        for (int kind = 0; kind < 3; ++kind) {
            QProcess child;
            child.start(self, {kinds[kind]});
            child.waitForFinished(30000);
            const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
            if (fields.size() != 2)
                continue;
            us[kind].push_back(fields[0].toDouble());
            kib[kind].push_back(fields[1].toDouble());
        }
    }
    std::printf("3. Start-up and memory, %d processes each (create and show to first paint)\n", runs);
    row("to first paint, beside a bare QMainWindow", median(us[0]), median(us[1]), "us");
    row("resident memory, beside the same", median(kib[0]) / 1024.0, median(kib[1]) / 1024.0, "MiB");
    row("to first paint, beside one with one label", median(us[0]), median(us[2]), "us");
    row("resident memory, beside the same", median(kib[0]) / 1024.0, median(kib[2]) / 1024.0, "MiB");
    std::printf("  %-44s %10.2f MiB more than the bare window, %.2f MiB more than the one with a label\n", "",
                (median(kib[0]) - median(kib[1])) / 1024.0, (median(kib[0]) - median(kib[2])) / 1024.0);
}

struct FloodResult
{
    double seconds = 0;
    double maxStallMs = 0;
    double growthMiB = 0;
};

// Runs the event loop until `done`, watching how long it is kept from
// running and how the resident memory grows.
template <typename Done> FloodResult runWatched(Done done)
{
    FloodResult result;
    const long before = residentKiB();
    long peak = before;
    QElapsedTimer clock;
    clock.start();
    qint64 lastTick = clock.nsecsElapsed();
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        result.maxStallMs = std::max(result.maxStallMs, double(now - lastTick) / 1e6);
        lastTick = now;
        peak = std::max(peak, residentKiB());
    });
    ticker.start();
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    result.seconds = double(clock.nsecsElapsed()) / 1e9;
    result.growthMiB = double(peak - before) / 1024.0;
    return result;
}

void floodingPeer()
{
    constexpr std::uint64_t gib = 1024ull * 1024 * 1024;
    BlockingPeer peer;

    // Baseline: Qt's own minimum, a bare QTcpSocket that reads and drops.
    QTcpSocket bare;
    qint64 bareDrained = 0;
    QObject::connect(&bare, &QTcpSocket::readyRead, [&] { bareDrained += bare.readAll().size(); });
    bare.connectToHost(QStringLiteral("127.0.0.1"), quint16(peer.port()));
    const int bareConnection = peer.acceptNext();
    QTRY_VERIFY_WITH_TIMEOUT(bare.state() == QAbstractSocket::ConnectedState, 5000);
    peer.flood(bareConnection, gib);
    const FloodResult baseline = runWatched([&] { return bareDrained >= qint64(gib); });
    peer.joinFlood();
    bare.abort();

    ConnectedWindow client(peer);
    QPushButton *faster = client.button(QStringLiteral("Command6"));
    int presses = 0;
    QTimer presser;
    presser.setInterval(5);
    QObject::connect(&presser, &QTimer::timeout, [&] {
        client.press(faster);
        ++presses;
    });
    peer.flood(client.connection, gib);
    presser.start();
    const FloodResult flood = runWatched([&] { return client.socket->drained >= qint64(gib); });
    presser.stop();
    peer.joinFlood();
    const std::uint64_t expected = std::uint64_t(presses) * 8;
    const std::int64_t deadline = nowNs() + 2000000000LL;
    while (peer.received(client.connection) < expected && nowNs() < deadline) {
    }

    std::printf("4. A peer flooding 1 GiB while Faster is pressed every 5 ms\n");
    row("drained", 1024.0 / flood.seconds, 1024.0 / baseline.seconds, "MiB/s");
    row("growth of resident memory", flood.growthMiB, baseline.growthMiB, "MiB");
    row("longest stall of the event loop", flood.maxStallMs, baseline.maxStallMs, "ms");
    std::printf("  presses %d, words received %llu, refused %d\n", presses,
                static_cast<unsigned long long>(peer.received(client.connection) / 8), client.messages.shown);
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

    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.contains(QStringLiteral("--startup-window")))
        return startupChild(false, true);
    if (arguments.contains(QStringLiteral("--startup-bare")))
        return startupChild(true, false);
    if (arguments.contains(QStringLiteral("--startup-label")))
        return startupChild(true, true);

    try {
        return runBenchmarks(arguments);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "benchmark stopped: %s\n", error.what());
        return 1;
    }
}

int runBenchmarks(const QStringList &arguments)
{
    const bool all = arguments.size() == 1;
    const auto wanted = [&](const char *name) {
        return all || arguments.contains(QString::fromLatin1(name));
    };
    if (wanted("press"))
        pressToPeer();
    if (wanted("rapid"))
        rapidPresses();
    if (wanted("startup"))
        startupAndMemory(QCoreApplication::applicationFilePath());
    if (wanted("flood"))
        floodingPeer();
    return 0;
}
