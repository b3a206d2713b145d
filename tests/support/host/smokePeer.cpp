// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The loopback peer of the smoke run, for this machine (not for Windows):
// listens on 127.0.0.1 at a free port, prints the port, and waits for one
// connection that delivers the expected word. Exit 0 when it came, 1 when
// it did not within the time given.
//
//   smokePeer word seconds
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: smokePeer word seconds\n");
        return 2;
    }
    const std::string word = argv[1];
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(std::atoi(argv[2]));
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0 || bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || listen(listener, 4) != 0
        || getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        std::perror("smokePeer");
        return 2;
    }
    std::printf("%d\n", ntohs(address.sin_port));
    std::fflush(stdout);

    std::string received;
    int connection = -1;
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd watched{connection >= 0 ? connection : listener, POLLIN, 0};
        if (poll(&watched, 1, 100) <= 0)
            continue;
        if (connection < 0) {
            connection = accept(listener, nullptr, nullptr);
            if (connection >= 0)
                std::fprintf(stderr, "smokePeer: connected\n");
            continue;
        }
        char buffer[256];
        const ssize_t got = read(connection, buffer, sizeof buffer);
        if (got <= 0) {
            close(connection);
            connection = -1;
            continue;
        }
        received.append(buffer, std::size_t(got));
        if (received.find(word) != std::string::npos) {
            std::fprintf(stderr, "smokePeer: received \"%s\"\n", received.c_str());
            return 0;
        }
    }
    std::fprintf(stderr, "smokePeer: received \"%s\", not \"%s\"\n", received.c_str(), word.c_str());
    return 1;
}
