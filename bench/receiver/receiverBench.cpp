// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// From a word's arrival to its key, beside a plain socket measured in the
// same run; and the order of a burst of 10,000 words.
//
// A sender thread writes each word on a blocking socket and notes the time;
// the receiver runs on this thread's event loop, as in the program. The
// times compared:
//   plain socket   a thread blocked in recv() notes when the word is read
//   bare Qt        a QTcpSocket notes it in readyRead
//   receiver       the receiver's key maker notes it when asked for the key
//   XTEST          the same, once the key has been sent to an Xvfb of our own
//   window         a window on that Xvfb gets the key press
#include "platform/x11/X11KeyMaker.h"
#include "receiver/core/Receiver.h"
#include "support/core/X11TestWindow.h"
#include "support/core/XvfbServer.h"

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
// Measures the delay from sending a word to seeing it along several paths, and prints each beside
// a plain socket. For each path a Sender thread notes when each word leaves, and the receiving
// side notes when it is seen and then raises a shared counter. That counter paces the run: the
// next word is not sent until it has moved. Send and arrival times are paired by index, so each
// path must yield one arrival for each word, in order. The last step drops the pacing and sends
// 10,000 words at once to check their order.
constexpr int samples = 2000;

double micros(Clock::duration d)
{
    return std::chrono::duration<double, std::micro>(d).count();
}

// Both in microseconds.
struct Figures
{
    double median;
    double p99;
};

// Takes its own copy because it sorts it, and needs at least one value. With 2,000 samples the
// median is element 1000 and the p99 element 1980.
Figures figuresOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return {values[values.size() / 2], values[values.size() * 99 / 100]};
}

int connectTo(quint16 port)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    const int one = 1;
    // Without this, Nagle's algorithm could hold a small word back until earlier data is
    // acknowledged, and the delay would show that wait.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        std::perror("connect");
        std::exit(1);
    }
    return fd;
}

// Sends one word at a time, each once the one before has been seen.
class Sender
{
  public:
    // The thread starts in the initialiser list and writes to sent at once. This works because
    // sent is declared before thread and so is already built; swapping the two members would break
    // it.
    Sender(quint16 port, const char *word, std::atomic<int> &seen)
        : thread([this, port, word, &seen] {
            const int fd = connectTo(port);
            const std::size_t length = std::strlen(word);
            for (int i = 0; i < samples; ++i) {
                // Word i waits until i words have been seen, so no word queues behind another.
                while (seen.load() < i)
                    std::this_thread::yield();
                // The pause falls before the time is noted, so it is not part of any delay.
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                // Noted before send(), so the cost of the call itself counts.
                sent[static_cast<std::size_t>(i)] = Clock::now();
                if (::send(fd, word, length, 0) != static_cast<ssize_t>(length))
                    std::exit(1);
            }
            // Keeps the connection open until the last word has been seen, so that its end does
            // not reach the receiver during the samples.
            while (seen.load() < samples)
                std::this_thread::yield();
            ::close(fd);
        })
    {
    }
    ~Sender() { thread.join(); }
    std::vector<Clock::time_point> sent = std::vector<Clock::time_point>(samples);

  private:
    std::thread thread;
};

// Pairs by index, so seen must hold at least as many times as sent.
std::vector<double> delays(const std::vector<Clock::time_point> &sent,
                           const std::vector<Clock::time_point> &seen)
{
    std::vector<double> values;
    for (std::size_t i = 0; i < sent.size(); ++i)
        values.push_back(micros(seen[i] - sent[i]));
    return values;
}

// Runs the event loop on the calling thread, whose own handlers raise the counter. It returns only
// once count is reached.
void spin(const std::atomic<int> &seen, int count)
{
    while (seen.load() < count)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

Figures plainSocket()
{
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (::bind(listener, reinterpret_cast<sockaddr *>(&address), size) != 0 || ::listen(listener, 1) != 0
        || getsockname(listener, reinterpret_cast<sockaddr *>(&address), &size) != 0) {
        std::perror("listen");
        std::exit(1);
    }
    const quint16 port = ntohs(address.sin_port);
    std::atomic<int> seen{0};
    std::vector<Clock::time_point> at(samples);
    std::thread reader([&] {
        const int fd = ::accept(listener, nullptr, nullptr);
        char buffer[64];
        std::size_t got = 0;
        // Only this thread raises seen, so its value is also the index of the next word.
        while (seen.load() < samples) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            got += static_cast<std::size_t>(n);
            // TCP keeps no word boundaries: a read of 12 bytes completes one word and leaves 4 in
            // got for the next read.
            while (got >= 8) {
                // The time is stored before seen goes up, since that increment releases the next
                // word.
                at[static_cast<std::size_t>(seen.load())] = Clock::now();
                got -= 8;
                seen.fetch_add(1);
            }
        }
        ::close(fd);
    });
    std::vector<Clock::time_point> sent;
    {
        Sender sender(port, "command2", seen);
        // The reader ends after the last sample. The Sender then sees the full count too, and the
        // end of this block joins it.
        reader.join();
        sent = sender.sent;
    }
    ::close(listener);
    return figuresOf(delays(sent, at));
}

Figures bareQt()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    std::atomic<int> seen{0};
    std::vector<Clock::time_point> at(samples);
    QTcpSocket *connection = nullptr;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        connection = server.nextPendingConnection();
        QObject::connect(connection, &QTcpSocket::readyRead, [&] {
            const QByteArray bytes = connection->readAll();
            // fetch_add() returns the old count, which is this word's index. Since C++17 the right
            // side of an assignment is evaluated first, so the clock is read before the counter
            // releases the next word.
            for (qsizetype n = 0; n + 8 <= bytes.size(); n += 8)
                at[static_cast<std::size_t>(seen.fetch_add(1))] = Clock::now();
        });
    });
    std::vector<Clock::time_point> sent;
    {
        Sender sender(server.serverPort(), "command2", seen);
        spin(seen, samples);
        sent = sender.sent;
    }
    return figuresOf(delays(sent, at));
}

// Notes when the receiver asks for each key, after the key maker behind it
// has made it.
class TimingKeyMaker final : public KeyMaker
{
  public:
    // inner is not owned and may be null; then presses are only timed and no key is made.
    explicit TimingKeyMaker(KeyMaker *inner)
        : inner(inner)
    {
    }
    void press(const KeyStroke &stroke) override
    {
        if (inner)
            inner->press(stroke);
        // The count goes up last, after the key and its time are stored. Of the members, only seen
        // is shared with the Sender's thread.
        keys.push_back(stroke.key);
        at.push_back(Clock::now());
        seen.fetch_add(1);
    }
    void changeWindow(WindowAction) override {}
    // The look-up of the program in front is part of each press.
    std::vector<std::string> programInFront() override
    {
        return inner ? inner->programInFront() : std::vector<std::string>{};
    }

    KeyMaker *inner;
    std::vector<Key> keys;
    std::vector<Clock::time_point> at;
    std::atomic<int> seen{0};
};

// The callers declare the key maker before the receiver, so it is destroyed after the receiver
// that was given it.
std::unique_ptr<Receiver> startReceiver(KeyMaker &keys)
{
    ReceiverOptions options;
    options.address = QHostAddress::LocalHost;
    // Port 0 asks for a free port; the callers read the real one from port().
    options.port = 0;
    // The path of a word is measured, not the limit that a flood meets.
    options.wordsPerSecond = 0;
    auto receiver = std::make_unique<Receiver>(options, defaultButtonActions(), keys,
                                               [](const QString &, const QString &) {});
    receiver->listen();
    return receiver;
}

// With a window, two delays come out of one run: to the key maker, returned, and to the window,
// written to seenByWindow. The word must make exactly one key press, or the pairing by index
// slips.
Figures throughReceiver(KeyMaker *inner, const char *word, X11TestWindow *window, Figures *seenByWindow)
{
    TimingKeyMaker keys(inner);
    const auto receiver = startReceiver(keys);
    std::vector<Clock::time_point> sent;
    std::vector<Clock::time_point> windowAt;
    {
        Sender sender(receiver->port(), word, keys.seen);
        if (window) {
            // The window is read on this thread too, between the receiver's events.
            while (static_cast<int>(windowAt.size()) < samples) {
                // Alternates the receiver's events with polls of the window. Both need this
                // thread, and the next word is not sent until the receiver has handled the last.
                QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
                const std::size_t before = window->keys.size();
                window->poll();
                // Only the keys that this poll added get a time, one each, so windowAt stays in
                // step with the window's list.
                for (std::size_t i = before; i < window->keys.size(); ++i)
                    windowAt.push_back(Clock::now());
            }
        }
        spin(keys.seen, samples);
        sent = sender.sent;
    }
    if (window && seenByWindow)
        *seenByWindow = figuresOf(delays(sent, windowAt));
    return figuresOf(delays(sent, keys.at));
}

void burst()
{
    TimingKeyMaker keys(nullptr);
    const auto receiver = startReceiver(keys);
    QByteArray words;
    std::vector<Key> expected;
    const char *table[] = {"command1", "command2", "command3", "command4"};
    // Relies on the function keys being consecutive in Key: F1 + 4 is F5.
    const Key f5 = static_cast<Key>(static_cast<unsigned>(Key::F1) + 4);
    // Parallel to table: the same index gives a word and the key it should make under the default
    // actions.
    const Key made[] = {Key::PageDown, Key::PageUp, f5, Key::Escape};
    std::uint32_t seed = 11;
    for (int i = 0; i < 10000; ++i) {
        // A linear congruential generator with a fixed seed, so each run sends the same words; the
        // product wraps at 32 bits. The first step turns 11 into 3548745448, whose upper half is
        // 54149, and 54149 % 4 = 1 picks command2 and Page Up. The upper bits are used because the
        // low ones repeat after short cycles.
        seed = seed * 1103515245u + 12345u;
        const unsigned pick = (seed >> 16) % 4;
        words += table[pick];
        expected.push_back(made[pick]);
    }
    // The time printed includes starting the thread and connecting.
    const auto start = Clock::now();
    std::thread sender([&] {
        const int fd = connectTo(receiver->port());
        ::send(fd, words.constData(), static_cast<std::size_t>(words.size()), 0);
        while (keys.seen.load() < 10000)
            std::this_thread::yield();
        ::close(fd);
    });
    spin(keys.seen, 10000);
    const auto end = Clock::now();
    sender.join();
    // The whole key sequence is compared with the expected one, so a single swapped, missing or
    // extra key shows.
    std::printf("Burst of 10,000 words (%lld bytes) in one send: all made in %.1f ms, %s\n",
                static_cast<long long>(words.size()), micros(end - start) / 1000.0,
                keys.keys == expected ? "in order" : "OUT OF ORDER");
}

// Ratio and difference compare the medians only: 30 us against a baseline of 20 prints x1.50 and
// +10.0 us.
void row(const char *what, Figures figures, Figures baseline)
{
    std::printf("%-52s median %7.1f us  p99 %7.1f us   (x%.2f, %+.1f us against the plain socket)\n", what,
                figures.median, figures.p99, figures.median / baseline.median,
                figures.median - baseline.median);
}

} // namespace

int main(int argc, char *argv[])
{
    // Set before the application and the receivers exist, so that settings looked up through this
    // variable come from an empty temporary directory and not from the user's own.
    QTemporaryDir configHome;
    qputenv("XDG_CONFIG_HOME", configHome.path().toLocal8Bit());
    QCoreApplication app(argc, argv);
    std::printf("tolvane-receiver: a word's arrival to its key, %d words one at a time\n", samples);

    // Measured first because every row, its own included, is printed against it.
    const Figures plain = plainSocket();
    const Figures qt = bareQt();
    // No key maker stands behind this one, so the delay ends where the key is asked for and no X
    // server is involved.
    const Figures receiver = throughReceiver(nullptr, "command2", nullptr, nullptr);
    const Figures held = throughReceiver(nullptr, "command1", nullptr, nullptr);
    row("plain blocking socket, recv() in a thread", plain, plain);
    row("bare QTcpSocket, readyRead", qt, plain);
    row("receiver, Back (command2) to its key asked for", receiver, plain);
    row("receiver, Forward (command1) alone: held 20 ms", held, plain);

    XvfbServer xvfb;
    if (xvfb.display().isEmpty()) {
        std::printf("(no Xvfb: the XTEST rows are left out)\n");
    } else {
        // X11KeyMaker is given no display name, so the variable has to point at our own server
        // before it is constructed.
        qputenv("DISPLAY", xvfb.display().toLocal8Bit());
        X11TestWindow window(xvfb.display().toStdString());
        X11KeyMaker keys;
        Figures seen{};
        const Figures xtest = throughReceiver(&keys, "command2", &window, &seen);
        row("receiver, Back to its key sent through XTEST", xtest, plain);
        row("... to the key press seen by a window", seen, plain);
    }
    burst();
    return 0;
}
