#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Tolvane developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# What a user of the receiver gets, measured from outside the programs: the
# real tolvane-receiver makes real keys through XTEST on an Xvfb of the
# benchmark's own, and an X client of the benchmark's (bench_keyClock) sees
# each KeyPress and stamps it. Beside it, in the same run and round by round
# in turns, the plainest receivers: bench_plainKeyServer (read a socket,
# XTestFakeKeyEvent) and bench_plainWebSocketServer (a minimal Qt WebSocket
# server, its page sending the bare word). Two receivers run: one as
# shipped, its word limit on, for what a person does (words 60 ms apart,
# Forward's hold, a tap in Chromium), and one with --max-rate 0 for what
# only a program does (words back to back, a burst, a steady 10,000 a
# second), so that the limit is lifted only where it would be the figure.
#
#   receiverFromOutside.py --receiver PATH --clock PATH --plain PATH
#                          --plain-web PATH [--rounds N] [--no-chromium]
#                          [--quiet-wait SECONDS]
# It prints the rows of the speed table, then a note. Before each program's
# turn it waits, as tolvane_xbench does, for a quiet second.
import argparse
import os
import re
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time


class Lines:
    """A program's output, read by a thread of its own as it comes."""

    def __init__(self, process):
        self.lines = []
        self.cond = threading.Condition()
        threading.Thread(target=self._read, args=(process,), daemon=True).start()

    def _read(self, process):
        for line in process.stdout:
            with self.cond:
                self.lines.append(line.rstrip('\n'))
                self.cond.notify_all()

    def wait(self, count, timeout=30):
        with self.cond:
            if not self.cond.wait_for(lambda: len(self.lines) >= count, timeout):
                raise RuntimeError('timed out: %d of %d lines' % (len(self.lines), count))
            return self.lines[count - 1]

    def search(self, pattern, timeout=30):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            with self.cond:
                for line in self.lines:
                    match = re.search(pattern, line)
                    if match:
                        return match
                self.cond.wait(0.1)
        raise RuntimeError('timed out waiting for ' + pattern)


def in_file(path, pattern, timeout=30):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        with open(path) as text:
            match = re.search(pattern, text.read())
        if match:
            return match
        time.sleep(0.05)
    raise RuntimeError('timed out waiting for ' + pattern)


def start(command, env):
    process = subprocess.Popen(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                               text=True, bufsize=1)
    return process, Lines(process)


def stop(process):
    process.terminate()
    try:
        process.wait(10)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait(10)


def cpu_ns(pid):
    """CPU time that all the process's threads have run, from /proc."""
    total = 0
    folder = '/proc/%d/task' % pid
    for task in os.listdir(folder):
        try:
            with open(os.path.join(folder, task, 'schedstat')) as stat:
                total += int(stat.read().split()[0])
        except (OSError, ValueError, IndexError):
            pass
    return total


class QuietMachine:
    """Waits, for a bounded time, for a second in which at most a quarter of
    the machine's CPU time is busy (neither idle nor waiting, from
    /proc/stat), and says how busy it was: a figure taken on a busy machine
    carries the waits for a core."""

    quiet_share = 0.25

    def __init__(self):
        self.looks = self.busy_looks = self.spans = 0
        self.busiest = self.quietest = self.during_least = self.during_most = 0.0
        self.since = None

    @staticmethod
    def ticks():
        with open('/proc/stat') as stat:
            fields = [int(f) for f in stat.readline().split()[1:]]
        idle = fields[3] + fields[4]
        return sum(fields) - idle, sum(fields)

    def busy_over_a_second(self):
        busy, total = self.ticks()
        time.sleep(1)
        busy_after, total_after = self.ticks()
        return (busy_after - busy) / max(1, total_after - total)

    def wait(self, seconds):
        deadline = time.monotonic() + seconds
        share = self.busy_over_a_second()
        while share > self.quiet_share and time.monotonic() < deadline:
            share = self.busy_over_a_second()
        self.looks += 1
        self.busy_looks += share > self.quiet_share
        self.busiest = max(self.busiest, share)
        self.quietest = share if self.looks == 1 else min(self.quietest, share)
        self.since = self.ticks()

    def measured(self):
        busy, total = self.ticks()
        share = (busy - self.since[0]) / max(1, total - self.since[1])
        self.during_least = share if self.spans == 0 else min(self.during_least, share)
        self.during_most = max(self.during_most, share)
        self.spans += 1

    def describe(self):
        if self.busy_looks == 0:
            text = ('the machine was quiet at every start (at most %.0f %% of its CPU time busy, from '
                    '/proc/stat).' % (self.busiest * 100))
        else:
            text = ('the machine was shared and busy. At %d of %d starts it stayed above %.0f %% busy through '
                    'the whole wait (busy %.0f–%.0f %% of its CPU time, from /proc/stat); every figure carries '
                    'waits for a core.' % (self.busy_looks, self.looks, self.quiet_share * 100,
                                           self.quietest * 100, self.busiest * 100))
        if self.spans:
            text += (' While it measured, %.0f–%.0f %% of the machine\'s CPU time was busy, its own work '
                     'included.' % (self.during_least * 100, self.during_most * 100))
        return text


def stamp(line):
    return int(line.split()[1])


class Target:
    """One receiver, reached over TCP, with its KeyPresses on the clock."""

    def __init__(self, port, pid, keys):
        self.keys = keys
        self.pid = pid
        self.sock = socket.create_connection(('127.0.0.1', port))
        self.sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        # A first word, so that everything the first press wakes is awake.
        self.word_to_key(b'command2')

    def word_to_key(self, word):
        seen = len(self.keys.lines)
        sent = time.time_ns()
        self.sock.sendall(word)
        return stamp(self.keys.wait(seen + 1)) - sent

    def spaced(self, word, count, gap):
        latencies = []
        for _ in range(count):
            latencies.append(self.word_to_key(word))
            if gap:
                time.sleep(gap)
        return latencies

    def burst(self, count):
        seen = len(self.keys.lines)
        sent = time.time_ns()
        self.sock.sendall(b'command2' * count)
        return stamp(self.keys.wait(seen + count, timeout=120)) - sent

    def steady(self, count, per_second):
        """count words, each in a send of its own, paced at per_second;
        the receiver's CPU time for them, in ns a word."""
        seen = len(self.keys.lines)
        before = cpu_ns(self.pid)
        start_at = time.perf_counter()
        for i in range(count):
            due = start_at + i / per_second
            late = due - time.perf_counter()
            if late > 0:
                time.sleep(late)
            self.sock.sendall(b'command2')
        self.keys.wait(seen + count, timeout=120)
        return (cpu_ns(self.pid) - before) / count

    def close(self):
        self.sock.close()


class Taps:
    """Headless Chromium with the receiver's page and the baseline's page,
    each in a tab of its own, tapped in turns."""

    def __init__(self, pairing, plain_web_port, keys, folder):
        from selenium import webdriver
        from selenium.webdriver.chrome.service import Service
        self.keys = keys
        options = webdriver.ChromeOptions()
        options.binary_location = shutil.which('chromium')
        for flag in ('--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
                     '--disable-background-networking', '--disable-component-update', '--disable-sync',
                     '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
                     '--no-proxy-server', '--user-data-dir=' + tempfile.mkdtemp(dir=folder)):
            options.add_argument(flag)
        if os.geteuid() == 0:
            options.add_argument('--no-sandbox')
        options.add_experimental_option('mobileEmulation', {
            'deviceMetrics': {'width': 390, 'height': 844, 'pixelRatio': 3.0, 'touch': True}})
        self.driver = webdriver.Chrome(service=Service(shutil.which('chromedriver')), options=options)
        self.driver.get(pairing)
        # The page asks for the phone's name first; its own is fine.
        self.wait_for("const b = document.getElementById('pairButton'); return b && b.offsetParent !== null")
        self.driver.execute_script("document.getElementById('pairButton').click()")
        self.wait_for("return document.getElementById('state').dataset.state === 'connected'")
        self.tabs = {'receiver': self.driver.current_window_handle}
        page = os.path.join(folder, 'plain.html')
        with open(page, 'w') as out:
            out.write('<!doctype html><button id="Command2">Back</button><script>'
                      'const s = new WebSocket("ws://127.0.0.1:%d");'
                      's.onopen = () => document.body.dataset.state = "connected";'
                      'document.getElementById("Command2").onclick = () => s.send("command2");'
                      '</script>' % plain_web_port)
        self.driver.switch_to.new_window('tab')
        self.driver.get('file://' + page)
        self.wait_for("return document.body.dataset.state === 'connected'")
        self.tabs['plain'] = self.driver.current_window_handle

    def wait_for(self, script):
        deadline = time.monotonic() + 20
        while not self.driver.execute_script(script):
            if time.monotonic() > deadline:
                raise RuntimeError('the page did not connect')
            time.sleep(0.05)

    def taps(self, name, count):
        self.driver.switch_to.window(self.tabs[name])
        latencies = []
        for _ in range(count):
            seen = len(self.keys.lines)
            tapped = self.driver.execute_script(
                "const t = performance.timeOrigin + performance.now();"
                "document.getElementById('Command2').click(); return t;")
            latencies.append(stamp(self.keys.wait(seen + 1)) - int(tapped * 1e6))
            # As far apart as a thumb's taps, under the page's press limit.
            time.sleep(0.06)
        return latencies

    def quit(self):
        self.driver.quit()


class Figures:
    """Each figure's values, round by round."""

    def __init__(self):
        self.rounds = {}

    def add(self, name, round_number, values):
        self.rounds.setdefault(name, {}).setdefault(round_number, []).extend(values)

    def spread(self, name):
        """The median of the round medians, and the least and greatest of them."""
        medians = sorted(statistics.median(v) for v in self.rounds[name].values())
        return statistics.median(medians), medians[0], medians[-1]


def text(figures, name, scale, decimals, unit):
    middle, low, high = figures.spread(name)
    f = '%.' + str(decimals) + 'f'
    return (f + ' %s (' + f + '–' + f + ')') % (middle * scale, unit, low * scale, high * scale)


def ratio(figures, mine, baseline):
    b = figures.spread(baseline)[0]
    return '%.2f' % (figures.spread(mine)[0] / b) if b > 0 else '–'


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--receiver', required=True)
    parser.add_argument('--clock', required=True)
    parser.add_argument('--plain', required=True)
    parser.add_argument('--plain-web', required=True)
    parser.add_argument('--rounds', type=int, default=5)
    parser.add_argument('--no-chromium', action='store_true')
    parser.add_argument('--quiet-wait', type=int, default=30)
    args = parser.parse_args()

    # Chromium writes its crash reports and caches under the home whatever
    # its profile folder: give it, and everything started from here, a home
    # of this run's own.
    home = tempfile.mkdtemp(prefix='tolvane-home-')
    for name, sub in (('HOME', ''), ('XDG_CONFIG_HOME', 'config'), ('XDG_CACHE_HOME', 'cache'),
                      ('XDG_DATA_HOME', 'data')):
        os.environ[name] = os.path.join(home, sub) if sub else home
    folder = tempfile.mkdtemp(prefix='tolvane-outside-')
    xvfb = subprocess.Popen(['Xvfb', '-displayfd', '1', '-nolisten', 'tcp', '-screen', '0', '640x480x24'],
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    display = ':' + xvfb.stdout.readline().strip()
    env = {k: v for k, v in os.environ.items() if k not in ('WAYLAND_DISPLAY', 'XDG_SESSION_TYPE')}
    env.update(DISPLAY=display, XDG_CONFIG_HOME=os.path.join(folder, 'config'))
    processes = []
    figures = Figures()
    targets = []
    taps = None
    machine = QuietMachine()
    try:
        clock, keys = start([args.clock, display], env)
        processes.append(clock)
        keys.wait(1)  # ready
        keys.lines.clear()

        def receiver(name, options):
            # Its log goes to a file, as to a journal: a pipe that the
            # benchmark drains would make the receiver wait for it.
            log_path = os.path.join(folder, name + '.log')
            with open(log_path, 'w') as log_file:
                process = subprocess.Popen([args.receiver, '--no-window', '--listen', '127.0.0.1:0'] + options,
                                           env=env, stdout=log_file, stderr=subprocess.DEVNULL)
            processes.append(process)
            port = int(in_file(log_path, r'listening on port (\d+)').group(1))
            return process, port, log_path

        shipped, shipped_port, shipped_log = receiver(
            'shipped', ['--web', '127.0.0.1:0'] + ([] if args.no_chromium else ['--pair']))
        unlimited, unlimited_port, _ = receiver('unlimited', ['--max-rate', '0', '--no-web'])
        plain, plain_out = start([args.plain], env)
        processes.append(plain)
        plain_port = int(plain_out.search(r'listening on port (\d+)').group(1))
        plain_web, plain_web_out = start([args.plain_web], env)
        processes.append(plain_web)
        plain_web_port = int(plain_web_out.search(r'listening on port (\d+)').group(1))

        as_shipped = Target(shipped_port, shipped.pid, keys)
        lifted = Target(unlimited_port, unlimited.pid, keys)
        # The plain program serves one connection at a time, this one.
        plain_target = Target(plain_port, plain.pid, keys)
        targets = [as_shipped, lifted, plain_target]
        if not args.no_chromium:
            pairing = in_file(shipped_log, r'(?m)^  (http://\S+#\S+)$').group(1)
            taps = Taps(pairing, plain_web_port, keys, folder)

        for r in range(args.rounds):
            # Who goes first changes from round to round.
            turns = [('tolvane', as_shipped, lifted, 'receiver'), ('plain', plain_target, plain_target, 'plain')]
            if r % 2:
                turns.reverse()
            for who, spaced, fast, page in turns:
                machine.wait(args.quiet_wait)
                figures.add('gap60.' + who, r, spaced.spaced(b'command2', 60, 0.06))
                figures.add('b2b.' + who, r, fast.spaced(b'command2', 300, 0))
                figures.add('burst.' + who, r, [fast.burst(10000)])
                figures.add('cpu.' + who, r, [fast.steady(50000, 10000)])
                if taps:
                    figures.add('tap.' + who, r, taps.taps(page, 30))
                machine.measured()
            # Forward waits for a following 0, 1 or 2 by design; the plain
            # program's word of the same size is its baseline.
            figures.add('forward.tolvane', r, as_shipped.spaced(b'command1', 20, 0.06))
            time.sleep(0.2)
    finally:
        if taps:
            taps.quit()
        for target in targets:
            target.close()
        for process in reversed(processes):
            stop(process)
            if process.stdout:
                process.stdout.close()
        stop(xvfb)
        shutil.rmtree(folder, ignore_errors=True)
        shutil.rmtree(home, ignore_errors=True)

    def row(what, mine, baseline, r, goal):
        print('| %s | %s | %s | %s | %s |' % (what, mine, baseline, r, goal))

    ms = 1e-6
    row('Receiver, one word (Back) at 60 ms gaps → KeyPress, its word limit as shipped',
        text(figures, 'gap60.tolvane', ms, 3, 'ms'),
        'plain `recv()` + `XTestFakeKeyEvent` ' + text(figures, 'gap60.plain', ms, 3, 'ms'),
        ratio(figures, 'gap60.tolvane', 'gap60.plain'), '≤ 1.1')
    row('Receiver, words back to back (`--max-rate 0`) → KeyPress', text(figures, 'b2b.tolvane', ms, 3, 'ms'),
        text(figures, 'b2b.plain', ms, 3, 'ms'), ratio(figures, 'b2b.tolvane', 'b2b.plain'), '≤ 1.1')
    row('Receiver, 10,000-word burst → last KeyPress (`--max-rate 0`)',
        text(figures, 'burst.tolvane', ms, 1, 'ms'), text(figures, 'burst.plain', ms, 1, 'ms'),
        ratio(figures, 'burst.tolvane', 'burst.plain'), '≤ 1.1')
    row('Receiver CPU for 50,000 words at 10,000/s (`--max-rate 0`)',
        text(figures, 'cpu.tolvane', 1e-3, 1, 'µs a word'), text(figures, 'cpu.plain', 1e-3, 1, 'µs a word'),
        ratio(figures, 'cpu.tolvane', 'cpu.plain'), '≤ 1.5')
    if taps:
        row('Chromium tap (Back) → KeyPress', text(figures, 'tap.tolvane', ms, 3, 'ms'),
            'page → a minimal Qt WebSocket server → XTEST ' + text(figures, 'tap.plain', ms, 3, 'ms'),
            ratio(figures, 'tap.tolvane', 'tap.plain'), '≤ 1.1')
    row('Receiver, Forward (`command1`) at 60 ms gaps → KeyPress: it waits its fixed 20 ms for a following '
        '`0`, `1` or `2`', text(figures, 'forward.tolvane', ms, 2, 'ms'),
        'the plain program\'s word ' + text(figures, 'gap60.plain', ms, 3, 'ms'), '–', 'the hold, by design')
    print()
    print('The receiver from outside (`receiverFromOutside.py`): %d rounds, the receiver and the plain '
          'programs in turns; each figure is the median of the round medians, with the least and the greatest '
          'round median in brackets; a word\'s time runs from its send to the KeyPress that the benchmark\'s '
          'own X client sees, a tap\'s from `performance.now()` at the click.' % args.rounds)
    print()
    print('The receiver from outside: ' + machine.describe())
    return 0


if __name__ == '__main__':
    sys.exit(main())
