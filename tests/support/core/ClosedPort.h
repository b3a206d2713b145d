// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QtGlobal>
#include <cstdint>

// A port on 127.0.0.1 where nothing listens, and nothing will while this
// lives: a socket holds it, bound and never listening, so that a connection
// to it is refused and no other test run alongside can take it.
class ClosedPort
{
  public:
    ClosedPort();
    ~ClosedPort();
    ClosedPort(const ClosedPort &) = delete;
    ClosedPort &operator=(const ClosedPort &) = delete;

    quint16 port() const { return boundPort; }

  private:
    std::intptr_t handle = -1;
    quint16 boundPort = 0;
};
