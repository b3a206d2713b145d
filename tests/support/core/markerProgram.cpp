// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// A program of the tests' own for the program-start tests. It waits until
// "<its own path>.go" exists, so that a start that waited for it would
// never return, and then leaves "<its own path>.ran" with the window mode
// that it was started with.
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

#ifdef _WIN32
using Path = std::wstring;
Path ownPath()
{
    wchar_t buffer[32768];
    const DWORD length = GetModuleFileNameW(nullptr, buffer, DWORD(std::size(buffer)));
    return Path(buffer, length);
}
std::FILE *open(const Path &path, const char *mode)
{
    return _wfopen(path.c_str(), std::wstring(mode, mode + std::char_traits<char>::length(mode)).c_str());
}
std::string windowMode()
{
    STARTUPINFOW startup{};
    GetStartupInfoW(&startup);
    return (startup.dwFlags & STARTF_USESHOWWINDOW) ? std::to_string(startup.wShowWindow) : "default";
}
const Path go = L".go";
const Path ran = L".ran";
#else
using Path = std::string;
Path ownPath()
{
    char buffer[4096];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer);
    return length > 0 ? Path(buffer, std::size_t(length)) : Path();
}
std::FILE *open(const Path &path, const char *mode)
{
    return std::fopen(path.c_str(), mode);
}
std::string windowMode()
{
    return "none";
}
const Path go = ".go";
const Path ran = ".ran";
#endif

} // namespace

int main()
{
    const Path self = ownPath();
    bool released = false;
    for (int tries = 0; tries < 600 && !released; ++tries) {
        if (std::FILE *file = open(self + go, "rb")) {
            std::fclose(file);
            released = true;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    std::FILE *marker = open(self + ran, "wb");
    if (!marker)
        return 1;
    std::fprintf(marker, "%s mode %s\n", released ? "released" : "never released", windowMode().c_str());
    std::fclose(marker);
    return 0;
}
