// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <cstdint>

// A listener on 127.0.0.1 made of plain blocking system calls, for what the
// event-driven peer cannot do: accept and reset before the client's event
// loop has run, or receive on another thread while the client's thread is
// busy sending. Every wait is bounded.
class RawPeer
{
  public:
    using Handle = std::intptr_t;
    static constexpr Handle none = -1;

    // backlog 0 still queues one connection; the buffer size shrinks what the
    // kernel takes before a client must queue on its own side.
    explicit RawPeer(int receiveBufferBytes = 0);
    ~RawPeer();
    RawPeer(const RawPeer &) = delete;
    RawPeer &operator=(const RawPeer &) = delete;

    quint16 port() const { return listenPort; }

    // The next connection that the kernel completed, or none within the wait.
    Handle acceptWithin(int milliseconds);
    // Receives until it has this many bytes or the wait is over.
    QByteArray receiveWithin(Handle connection, int bytes, int milliseconds);
    // Ends the connection with a reset instead of an orderly close.
    static void reset(Handle connection);
    static void close(Handle connection);

  private:
    Handle listener = none;
    quint16 listenPort = 0;
};

// Open descriptors of this process, to show that nothing leaks; -1 where the
// system cannot tell.
int openDescriptorCount();
