// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/core/ClosedPort.h"

#ifdef Q_OS_WIN
#include <winsock2.h>
#include <ws2tcpip.h>
using socklen_t = int;
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

ClosedPort::ClosedPort()
{
#ifdef Q_OS_WIN
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
#endif
    const auto made = ::socket(AF_INET, SOCK_STREAM, 0);
    handle = static_cast<std::intptr_t>(made);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // bind leaves address unchanged, so only getsockname can tell which port was picked. boundPort
    // stays 0 if either call fails.
    if (::bind(made, reinterpret_cast<sockaddr *>(&address), size) == 0
        && ::getsockname(made, reinterpret_cast<sockaddr *>(&address), &size) == 0)
        boundPort = ntohs(address.sin_port);
}

ClosedPort::~ClosedPort()
{
#ifdef Q_OS_WIN
    ::closesocket(static_cast<SOCKET>(handle));
    WSACleanup();
#else
    ::close(static_cast<int>(handle));
#endif
}
