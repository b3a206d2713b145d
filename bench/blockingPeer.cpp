// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "blockingPeer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

// Listens on a loopback port and gives each accepted connection a thread that publishes a running
// byte total and the time of the latest read. waitFor() polls those two atomics from the caller's
// thread, so the measuring side takes no lock. A flood writes from one more thread on the same
// descriptor that a reader is reading. Those threads use descriptors that the peer owns, so the
// destructor ends and joins them before it closes anything.
sockaddr_in loopback(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// The kernel stamps received segments on the wall clock; the figures use the
// steady one. The two are read side by side to move a stamp across.
std::int64_t steadyFromWall(const timespec &wall)
{
    // A stamp of 99.999999900 s read at 100.000000500 s gives 1,000,000,000 + (500 - 999,999,900)
    // = 600 ns ago: the negative nanosecond part corrects the whole second.
    timespec nowWall{};
    ::clock_gettime(CLOCK_REALTIME, &nowWall);
    const std::int64_t ago =
        (std::int64_t(nowWall.tv_sec) - wall.tv_sec) * 1'000'000'000LL + (nowWall.tv_nsec - wall.tv_nsec);
    return nowNs() - ago;
}

// Reads until the connection ends, stamping each read with the kernel's
// time of arrival of its last segment.
void readStamped(int fd, std::atomic<std::uint64_t> &bytes, std::atomic<std::int64_t> &lastReadNs)
{
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on);
    std::vector<char> buffer(64 * 1024);
    // Aligned as a cmsghdr because the CMSG macros read headers in place.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(timespec))];
    for (;;) {
        iovec data{buffer.data(), buffer.size()};
        // Built anew for each read, since recvmsg() overwrites msg_controllen with the length it
        // filled in.
        msghdr message{};
        message.msg_iov = &data;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        const ssize_t n = ::recvmsg(fd, &message, 0);
        if (n <= 0)
            return;
        // Stands as the stamp if the read brings no timestamp with it.
        std::int64_t at = nowNs();
        for (cmsghdr *c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c)) {
            if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_TIMESTAMPNS) {
                timespec wall{};
                std::memcpy(&wall, CMSG_DATA(c), sizeof wall);
                at = steadyFromWall(wall);
            }
        }
        // The time is stored before the release add on bytes, so whoever sees the new total
        // through the acquire load in received() also sees this time or a later one.
        lastReadNs.store(at, std::memory_order_relaxed);
        bytes.fetch_add(static_cast<std::uint64_t>(n), std::memory_order_release);
    }
}

} // namespace

BlockingPeer::BlockingPeer(Reading reading)
    : reading(reading)
{
    listenFd = ::socket(AF_INET, SOCK_STREAM, 0);
    // Port 0 lets the kernel pick a free port; getsockname() below finds out which.
    sockaddr_in address = loopback(0);
    if (::bind(listenFd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || ::listen(listenFd, 8) != 0)
        throw std::runtime_error("cannot listen on loopback");
    socklen_t size = sizeof address;
    ::getsockname(listenFd, reinterpret_cast<sockaddr *>(&address), &size);
    listenPort = ntohs(address.sin_port);
}

// The flood is joined first because it sends on a reader's descriptor. shutdown() then wakes a
// reader blocked in its read, and close() waits for the join so that the number cannot be reused
// under a running thread.
BlockingPeer::~BlockingPeer()
{
    joinFlood();
    for (const auto &reader : readers) {
        ::shutdown(reader->fd, SHUT_RDWR);
        reader->thread.join();
        ::close(reader->fd);
    }
    ::close(listenFd);
}

int BlockingPeer::acceptNext(int timeoutMs)
{
    pollfd waiting{listenFd, POLLIN, 0};
    if (::poll(&waiting, 1, timeoutMs) != 1)
        return -1;
    const int fd = ::accept(listenFd, nullptr, nullptr);
    if (fd < 0)
        return -1;
    const int index = int(readers.size());
    // Held by pointer so that the Reader stays at its address when the vector grows; its thread
    // keeps a reference to it.
    readers.push_back(std::make_unique<Reader>());
    Reader &reader = *readers.back();
    reader.fd = fd;
    if (reading == Reading::Stamping) {
        reader.thread = std::thread([&reader] { readStamped(reader.fd, reader.bytes, reader.lastReadNs); });
        return index;
    }
    const int flags = reading == Reading::Spinning ? MSG_DONTWAIT : 0;
    reader.thread = std::thread([&reader, flags] {
        std::vector<char> buffer(64 * 1024);
        for (;;) {
            const ssize_t n = ::recv(reader.fd, buffer.data(), buffer.size(), flags);
            // A spinning reader comes here whenever nothing has arrived, and tries again at once.
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                continue;
            if (n <= 0)
                return;
            reader.lastReadNs.store(nowNs(), std::memory_order_relaxed);
            reader.bytes.fetch_add(static_cast<std::uint64_t>(n), std::memory_order_release);
        }
    });
    return index;
}

std::int64_t BlockingPeer::waitFor(int connection, std::uint64_t bytes) const
{
    const std::int64_t at = waitFor(connection, bytes, 10'000'000'000LL);
    if (at < 0)
        throw std::runtime_error("a word did not reach the peer within 10 s");
    return at;
}

// bytes is the total since the connection began: the third eight-byte word is awaited as 24. The
// time returned is that of the latest read, so it belongs to the awaited bytes only if nothing was
// sent after them.
std::int64_t BlockingPeer::waitFor(int connection, std::uint64_t bytes, std::int64_t timeoutNs) const
{
    const std::int64_t deadline = nowNs() + timeoutNs;
    while (received(connection) < bytes) {
        if (nowNs() > deadline)
            return -1;
        // The kernel's stamp does not depend on how soon this looks.
        if (reading == Reading::Stamping)
            std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    return lastReadNs(connection);
}

// An earlier flood must be joined before this is called: assigning to a std::thread that is still
// joinable ends the program.
void BlockingPeer::flood(int connection, std::uint64_t bytes)
{
    const int fd = readers[connection]->fd;
    floodFinished = false;
    flooder = std::thread([this, fd, bytes] {
        std::vector<char> chunk(256 * 1024, 'f');
        std::uint64_t left = bytes;
        while (left > 0) {
            // send() may take less than it was offered, so only what it took is subtracted. If
            // each call takes all, 600 KiB goes as 256, 256 and 88.
            const ssize_t n =
                ::send(fd, chunk.data(), std::min<std::uint64_t>(left, chunk.size()), MSG_NOSIGNAL);
            if (n <= 0)
                break;
            left -= static_cast<std::uint64_t>(n);
        }
        // Set after a failed send too: it means that the thread has stopped sending, not that all
        // bytes went out.
        floodFinished = true;
    });
}

void BlockingPeer::joinFlood()
{
    if (flooder.joinable())
        flooder.join();
}

// Can be called before acceptNext() on the same thread, because the kernel completes the
// connection from the listen backlog. The caller owns the descriptor returned.
int BlockingPeer::plainClient(bool noDelay)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const int flag = noDelay ? 1 : 0;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &flag, sizeof flag);
    sockaddr_in address = loopback(listenPort);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
        throw std::runtime_error("cannot connect to the loopback peer");
    return fd;
}
