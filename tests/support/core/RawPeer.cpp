// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/core/RawPeer.h"

#include <QDir>
#include <QElapsedTimer>

#ifdef Q_OS_WIN
#include <winsock2.h>
#include <ws2tcpip.h>
using socklen_t = int;
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {

bool readableWithin(RawPeer::Handle handle, int milliseconds)
{
#ifdef Q_OS_WIN
    WSAPOLLFD entry{static_cast<SOCKET>(handle), POLLRDNORM, 0};
    return WSAPoll(&entry, 1, milliseconds) == 1;
#else
    pollfd entry{static_cast<int>(handle), POLLIN, 0};
    return ::poll(&entry, 1, milliseconds) == 1;
#endif
}

} // namespace

RawPeer::RawPeer(int receiveBufferBytes)
{
#ifdef Q_OS_WIN
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
#endif
    const auto handle = ::socket(AF_INET, SOCK_STREAM, 0);
    listener = static_cast<Handle>(handle);
    if (receiveBufferBytes > 0) {
        // Set on the listener so that accepted connections start with it.
        ::setsockopt(handle, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char *>(&receiveBufferBytes),
                     sizeof receiveBufferBytes);
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ::bind(handle, reinterpret_cast<sockaddr *>(&address), size);
    ::listen(handle, 8);
    ::getsockname(handle, reinterpret_cast<sockaddr *>(&address), &size);
    listenPort = ntohs(address.sin_port);
}

RawPeer::~RawPeer()
{
    // Closes the listener alone; handles from acceptWithin() stay with the caller, who ends them
    // with close() or reset().
    close(listener);
}

RawPeer::Handle RawPeer::acceptWithin(int milliseconds)
{
    if (!readableWithin(listener, milliseconds))
        return none;
#ifdef Q_OS_WIN
    return static_cast<Handle>(::accept(static_cast<SOCKET>(listener), nullptr, nullptr));
#else
    return ::accept(static_cast<int>(listener), nullptr, nullptr);
#endif
}

QByteArray RawPeer::receiveWithin(Handle connection, int bytes, int milliseconds)
{
    QByteArray received;
    QElapsedTimer clock;
    clock.start();
    char buffer[4096];
    while (received.size() < bytes) {
        // The limit covers the whole call: with 1000 ms given and 300 used, the next wait lasts at
        // most 700.
        const qint64 left = milliseconds - clock.elapsed();
        if (left <= 0 || !readableWithin(connection, int(left)))
            break;
        const auto n = ::recv(connection, buffer, sizeof buffer, 0);
        // 0 means that the other side closed, less than 0 an error; what came before is still
        // returned.
        if (n <= 0)
            break;
        // Keeps all that recv gave, so the result can be longer than asked: 10 wanted and 25
        // waiting can give 25.
        received.append(buffer, int(n));
    }
    return received;
}

void RawPeer::reset(Handle connection)
{
    linger immediate{};
    immediate.l_onoff = 1;
    immediate.l_linger = 0;
    ::setsockopt(connection, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char *>(&immediate),
                 sizeof immediate);
    close(connection);
}

void RawPeer::close(Handle connection)
{
    if (connection == none)
        return;
#ifdef Q_OS_WIN
    ::closesocket(static_cast<SOCKET>(connection));
#else
    ::close(static_cast<int>(connection));
#endif
}

// Gives -1 away from Linux, so counts taken before and after still compare equal there.
int openDescriptorCount()
{
#ifdef Q_OS_LINUX
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
#else
    return -1;
#endif
}
