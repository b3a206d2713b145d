// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <csignal>
#include <sys/resource.h>

// While it lives, no file that this process writes grows beyond 16 bytes,
// as though the disk had no room for more: writes past it fail with EFBIG.
class FileSizeLimit
{
  public:
    FileSizeLimit()
    {
        ::getrlimit(RLIMIT_FSIZE, &before);
        // Without this the first write beyond it ends the process.
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = before;
        small.rlim_cur = 16;
        ::setrlimit(RLIMIT_FSIZE, &small);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, previousHandler);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

  private:
    rlimit before{};
    void (*previousHandler)(int) = nullptr;
};
