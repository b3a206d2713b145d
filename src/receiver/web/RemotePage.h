// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <optional>

// The browser remote's files, compiled into the program: the page with the
// twelve buttons of the command table, its style and its script.
class RemotePage
{
  public:
    struct File
    {
        QByteArray type;
        QByteArray body;
    };

    // The file at a path of the page ("/", "/remote.js"), or nullopt.
    static std::optional<File> file(const QByteArray &path);

  private:
    static QByteArray html();
};
