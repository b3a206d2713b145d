#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Tolvane developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# What a user of the receiver gets, measured from outside the programs: the
# real tolvane-receiver makes real keys through XTEST on an Xvfb of the
# benchmark's own, and an X client of the benchmark's (bench_keyClock) sees
# each KeyPress and stamps it. Beside it, in the same run, the plainest
# receiver (bench_plainKeyServer: read a socket, XTestFakeKeyEvent). Timed:
#   - one TCP word ("command2", Back) to its key, and a 10,000-word burst;
#   - a tap in headless Chromium (performance.now() at the click) to its
#     key, on Forward and on Back: the browser remote has no hold.
#
#   receiverFromOutside.py --receiver PATH --clock PATH --plain PATH [--rounds N]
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



def tcp_rounds(port, keys, rounds):
    sock = socket.create_connection(('127.0.0.1', port))
    sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    time.sleep(0.3)
    latencies = []
    for _ in range(rounds):
        seen = len(keys.lines)
        sent = time.time_ns()
        sock.sendall(b'command2')
        latencies.append(int(keys.wait(seen + 1).split()[1]) - sent)
    seen = len(keys.lines)
    sent = time.time_ns()
    sock.sendall(b'command2' * 10000)
    burst = int(keys.wait(seen + 10000, timeout=120).split()[1]) - sent
    sock.close()
    return latencies, burst


def tap_rounds(address, keys, rounds, folder):
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    options = webdriver.ChromeOptions()
    options.binary_location = shutil.which('chromium')
    for flag in ('--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
                 '--disable-background-networking', '--disable-component-update', '--disable-sync',
                 '--no-proxy-server', '--user-data-dir=' + tempfile.mkdtemp(dir=folder)):
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument('--no-sandbox')
    options.add_experimental_option('mobileEmulation', {
        'deviceMetrics': {'width': 390, 'height': 844, 'pixelRatio': 3.0, 'touch': True}})
    driver = webdriver.Chrome(service=Service(shutil.which('chromedriver')), options=options)
    try:
        driver.get(address)
        deadline = time.monotonic() + 20
        while driver.execute_script("return document.getElementById('state').dataset.state") != 'connected':
            if time.monotonic() > deadline:
                raise RuntimeError('the page did not connect')
            time.sleep(0.05)
        result = {}
        for control, name in (('Command1', 'Forward'), ('Command2', 'Back')):
            latencies = []
            for _ in range(rounds):
                seen = len(keys.lines)
                tapped = driver.execute_script(
                    "const t = performance.timeOrigin + performance.now();"
                    "document.getElementById(arguments[0]).click(); return t;", control)
                latencies.append(int(keys.wait(seen + 1).split()[1]) - int(tapped * 1e6))
                # Under the page's press limit, as a thumb is.
                time.sleep(0.06)
            result[name] = latencies
        return result
    finally:
        driver.quit()


def median_ms(values):
    return statistics.median(values) / 1e6


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--receiver', required=True)
    parser.add_argument('--clock', required=True)
    parser.add_argument('--plain', required=True)
    parser.add_argument('--rounds', type=int, default=300)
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
    try:
        clock, keys = start([args.clock, display], env)
        processes.append(clock)
        keys.wait(1)  # ready
        keys.lines.clear()

        # Its log goes to a file, as to a journal: a pipe that the benchmark
        # drains would make the receiver wait for the benchmark.
        log_path = os.path.join(folder, 'receiver.log')
        with open(log_path, 'w') as log_file:
            receiver = subprocess.Popen(
                # The console program, and the path of a word rather than the limit that a flood meets.
                [args.receiver, '--no-window', '--max-rate', '0', '--listen', '127.0.0.1:0',
                 '--web', '127.0.0.1:0', '--pair'], env=env,
                stdout=log_file, stderr=subprocess.DEVNULL)
        processes.append(receiver)
        receiver_port = int(in_file(log_path, r'listening on port (\d+)').group(1))
        pairing = in_file(log_path, r'(?m)^  (http://\S+#\S+)$').group(1)
        plain, plain_out = start([args.plain], env)
        processes.append(plain)
        plain_port = int(plain_out.search(r'listening on port (\d+)').group(1))

        # Alternating halves, so that a machine that slows down meanwhile
        # slows both.
        figures = {'receiver': ([], []), 'plain': ([], [])}
        for _ in range(2):
            for name, port in (('receiver', receiver_port), ('plain', plain_port)):
                latencies, burst = tcp_rounds(port, keys, args.rounds // 2)
                figures[name][0].extend(latencies)
                figures[name][1].append(burst)
        taps = tap_rounds(pairing, keys, 50, folder)
    finally:
        for process in reversed(processes):
            if process.stdout:
                stop(process)
                process.stdout.close()
            else:
                stop(process)
        stop(xvfb)
        shutil.rmtree(folder, ignore_errors=True)

    one = {name: median_ms(f[0]) for name, f in figures.items()}
    burst = {name: statistics.median(f[1]) / 1e6 for name, f in figures.items()}
    print('| From outside, on Xvfb | tolvane-receiver | plain XTEST program | ratio |')
    print('| --- | ---: | ---: | ---: |')
    print('| one TCP word (Back) to its KeyPress, median | %.3f ms | %.3f ms | %.2f× |'
          % (one['receiver'], one['plain'], one['receiver'] / one['plain']))
    print('| 10,000-word burst to its last KeyPress | %.1f ms | %.1f ms | %.2f× |'
          % (burst['receiver'], burst['plain'], burst['receiver'] / burst['plain']))
    for name, latencies in taps.items():
        print('| a tap on %s in Chromium to its KeyPress, median (90th percentile) | %.2f ms (%.2f ms) | – | – |'
              % (name, median_ms(latencies), statistics.quantiles(latencies, n=10)[-1] / 1e6))
    return 0


if __name__ == '__main__':
    sys.exit(main())
