// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

using Clock = std::chrono::steady_clock;

inline std::int64_t nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// A plain blocking peer on 127.0.0.1, in threads of its own so that its
// timings do not depend on the event loop of the client that it measures.
// Each accepted connection gets a reader that counts bytes and stamps the
// time of its latest read.
class BlockingPeer
{
  public:
    // A spinning peer never sleeps in recv(), so that waking it up is no
    // part of what it stamps. A stamping peer sleeps, and takes the time the
    // kernel received each segment at (SO_TIMESTAMPNS): as exact, and it
    // leaves every core to the programs measured, which on X wake several
    // threads in turn for each press and would queue behind a spinner.
    enum class Reading { Blocking, Spinning, Stamping };
    explicit BlockingPeer(Reading reading = Reading::Blocking);
    ~BlockingPeer();

    int port() const { return listenPort; }

    // Accepts the next connection and starts reading it; returns its index,
    // or -1 when nobody connected within the time given.
    int acceptNext(int timeoutMs = 10000);
    std::uint64_t received(int connection) const
    {
        return readers[connection]->bytes.load(std::memory_order_acquire);
    }
    std::int64_t lastReadNs(int connection) const
    {
        return readers[connection]->lastReadNs.load(std::memory_order_relaxed);
    }
    // Waits, spinning, until the connection has received this many bytes;
    // returns the time of the read that completed them.
    std::int64_t waitFor(int connection, std::uint64_t bytes) const;
    // The same, giving up after timeoutNs: then -1.
    std::int64_t waitFor(int connection, std::uint64_t bytes, std::int64_t timeoutNs) const;
    // Sends this many bytes on the connection from a thread of its own.
    void flood(int connection, std::uint64_t bytes);
    bool floodDone() const { return floodFinished.load(); }
    void joinFlood();

    // A plain client socket connected to this peer, blocking, optionally
    // with TCP_NODELAY.
    int plainClient(bool noDelay);

  private:
    struct Reader
    {
        int fd = -1;
        std::thread thread;
        std::atomic<std::uint64_t> bytes{0};
        std::atomic<std::int64_t> lastReadNs{0};
    };

    Reading reading;
    int listenFd = -1;
    int listenPort = 0;
    std::vector<std::unique_ptr<Reader>> readers;
    std::thread flooder;
    std::atomic<bool> floodFinished{false};
};
