// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

// Every figure of a benchmark carries the time it waits for a core. Before it
// measures, a benchmark waits (for a bounded time) until the machine is
// quiet, and says in its table how busy the machine was when it could wait
// no longer. Busy is what /proc/stat counts as neither idle nor waiting.
class QuietMachine
{
  public:
    // Quiet: at most this share of the machine's CPU time busy over a second.
    static constexpr double quietShare = 0.25;

    // Waits up to waitSeconds for a quiet second; returns the busy share of
    // the last second looked at.
    double waitForQuiet(int waitSeconds)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(waitSeconds);
        double share = busyShareOverASecond();
        while (share > quietShare && std::chrono::steady_clock::now() < deadline)
            share = busyShareOverASecond();
        ++looks;
        if (share > quietShare)
            ++busyLooks;
        busiest = std::max(busiest, share);
        quietest = looks == 1 ? share : std::min(quietest, share);
        since = read();
        return share;
    }

    // How busy the machine was since the last wait ended, the benchmark's
    // own work included: a quiet start says nothing of what came after.
    void measured()
    {
        const Ticks now = read();
        const double total = double(now.total - since.total);
        if (total <= 0)
            return;
        const double share = double(now.busy - since.busy) / total;
        duringLeast = spans == 0 ? share : std::min(duringLeast, share);
        duringMost = std::max(duringMost, share);
        ++spans;
    }

    // One sentence for the table's notes.
    std::string describe(const char *what) const
    {
        std::ostringstream text;
        text.precision(0);
        text << std::fixed;
        if (looks == 0)
            return std::string(what) + ": the machine's load was not looked at.";
        if (busyLooks == 0) {
            text << what << ": the machine was quiet at every start (at most " << busiest * 100
                 << " % of its CPU time busy, from /proc/stat).";
        } else {
            text << what << ": the machine was shared and busy. At " << busyLooks << " of " << looks
                 << " starts it stayed above " << quietShare * 100 << " % busy through the whole wait (busy "
                 << quietest * 100 << "–" << busiest * 100
                 << " % of its CPU time, from /proc/stat); every figure carries waits for a core.";
        }
        if (spans > 0) {
            text << " While it measured, " << duringLeast * 100 << "–" << duringMost * 100
                 << " % of the machine's CPU time was busy, its own work included.";
        }
        return text.str();
    }

  private:
    struct Ticks
    {
        unsigned long long busy = 0, total = 0;
    };
    static Ticks read()
    {
        std::ifstream in("/proc/stat");
        std::string cpu;
        unsigned long long user = 0, nice = 0, system = 0, idle = 0, iowait = 0, irq = 0, softirq = 0,
                           steal = 0;
        in >> cpu >> user >> nice >> system >> idle >> iowait >> irq >> softirq >> steal;
        const unsigned long long busy = user + nice + system + irq + softirq + steal;
        return {busy, busy + idle + iowait};
    }
    static double busyShareOverASecond()
    {
        const Ticks before = read();
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const Ticks after = read();
        const double total = double(after.total - before.total);
        return total > 0 ? double(after.busy - before.busy) / total : 1.0;
    }

    Ticks since;
    int spans = 0;
    double duringLeast = 0;
    double duringMost = 0;
    int looks = 0;
    int busyLooks = 0;
    double busiest = 0;
    double quietest = 0;
};
