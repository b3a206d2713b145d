#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Tolvane developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# The presenter's console measured from outside the programs: the real
# tolvane-receiver with --screen-to-phones on an Xvfb of the benchmark's own
# (1024x768, under icewm), the test's full-screen slide in front, and a
# paired page in headless Chromium at a phone's size. Timed on the system's
# real-time clock, which the slide and the page share:
#   - a tap on Forward to its KeyPress at the slide (the baseline of the run);
#   - the KeyPress to the new slide's picture loaded in the page;
#   - a finger's move on the picture (a touch event) to the dot's window
#     placed there, as the slide sees it through X;
# and the bytes of each picture, and the receiver's CPU time (its
# /proc/PID/stat) per press with the page in front, beside the same presses
# with the page hidden, when no picture is made.
#
#   presenterConsole.py --receiver PATH --slide PATH [--rounds N]
import argparse
import base64
import json
import os
import re
import statistics
import sys
import tempfile
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, '..', '..', 'tests', 'receiver'))
import tst_presenterConsole as console  # noqa: E402
import tst_browserRemote as browser  # noqa: E402

COLOURS = ['#28b428', '#e6c81e', '#8c28b4', '#dc3c14', '#14b4b4', '#1e50c8']


def cpu_seconds(pid):
    with open('/proc/%d/stat' % pid) as stat:
        fields = stat.read().rsplit(')', 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf('SC_CLK_TCK')


def percentile(values, share):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(share * (len(ordered) - 1))))]


def key_times(desk, seen):
    """The KeyPress times the slide has written since line seen."""
    with desk.said.lock:
        lines = desk.said.lines[seen:]
    return [int(line.split()[2]) for line in lines if line.startswith('key Next ')]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--receiver', required=True)
    parser.add_argument('--slide', required=True)
    parser.add_argument('--rounds', type=int, default=60)
    args = parser.parse_args()
    console.args = browser.args = args
    folder = tempfile.mkdtemp(prefix='tolvane-console-bench-')
    os.environ.update(HOME=folder, XDG_CACHE_HOME=os.path.join(folder, 'cache'))
    config = os.path.join(folder, 'receiver-config')
    os.mkdir(config)
    desk = console.Desk(folder)
    receiver = phone = None
    try:
        receiver = console.Receiver(config, desk, screen=True)
        test = console.PresenterConsoleTest()
        test.folder, test.receiver, test.phones, test.desk = folder, receiver, [], desk
        phone = test.paired_phone()
        driver = phone.driver
        console.wait_for(lambda: phone.shows('#1e50c8'), 'the first picture')
        driver.execute_script('''
            window.loads = [];
            document.getElementById('picture').addEventListener('load', (e) =>
              loads.push([Number(e.target.dataset.number), performance.timeOrigin + performance.now()]));''')
        phone.frames()
        tap_to_key, key_to_picture, sizes = [], [], []
        cpu_start = cpu_seconds(receiver.process.pid)
        for round_ in range(args.rounds):
            colour = COLOURS[round_ % len(COLOURS)]
            seen = len(desk.said.lines)
            loaded = driver.execute_script('return loads.length')
            tapped = driver.execute_script(
                "const t = performance.timeOrigin + performance.now();"
                "document.getElementById('Command1').click(); return t;")
            console.wait_for(lambda: key_times(desk, seen), 'the key at the slide')
            console.wait_for(lambda: phone.shows(colour), 'the picture of ' + colour)
            key = key_times(desk, seen)[0]
            picture_at = console.wait_for(lambda: driver.execute_script(
                'return loads.length > arguments[0] ? loads[loads.length - 1][1] : 0', loaded), 'its load')
            tap_to_key.append(key / 1e6 - tapped)
            key_to_picture.append(picture_at - key / 1e6)
            # Under the page's press limit, and after the looks that follow a press.
            time.sleep(0.4)
        cpu_shown = (cpu_seconds(receiver.process.pid) - cpu_start) / args.rounds
        for entry in driver.get_log('performance'):
            message = json.loads(entry['message'])['message']
            if message['method'] == 'Network.webSocketFrameReceived' and message['params']['response']['opcode'] == 2:
                sizes.append(len(base64.b64decode(message['params']['response']['payloadData'])))

        # The same presses with the page hidden, as it tells the receiver
        # when the phone's screen goes off: no grab, no picture.
        driver.execute_script(
            "Object.defineProperty(document, 'visibilityState', { get: () => 'hidden', configurable: true });"
            "document.dispatchEvent(new Event('visibilitychange'));")
        time.sleep(0.5)
        cpu_start = cpu_seconds(receiver.process.pid)
        for round_ in range(args.rounds):
            seen = len(desk.said.lines)
            driver.execute_script("document.getElementById('Command1').click();")
            console.wait_for(lambda: key_times(desk, seen), 'the key at the slide')
            time.sleep(0.4)
        cpu_hidden = (cpu_seconds(receiver.process.pid) - cpu_start) / args.rounds

        # The pointer: each move of a finger on the picture to the dot's window there.
        driver.execute_script(
            "delete document.visibilityState; document.dispatchEvent(new Event('visibilitychange'));")
        area = driver.find_element(browser.By.ID, 'pointerArea')
        x, y, width, height = driver.execute_script(
            'const r = arguments[0].getBoundingClientRect(); return [r.x, r.y, r.width, r.height];', area)
        finger_to_dot = []
        console.touch(driver, 'touchStart', [(x + width / 2, y + height / 2)])
        for step in range(args.rounds):
            fraction = (0.2 + 0.6 * ((step * 7) % 11) / 10, 0.2 + 0.6 * ((step * 3) % 7) / 6)
            seen = len(desk.said.lines)
            moved = time.time_ns()
            console.touch(driver, 'touchMove', [(x + width * fraction[0], y + height * fraction[1])])
            want = (round(fraction[0] * 1023), round(fraction[1] * 767))

            def placed():
                with desk.said.lock:
                    lines = desk.said.lines[seen:]
                for line in lines:
                    match = re.match(r'placed \d+ (-?\d+) (-?\d+) (\d+)', line)
                    if match and abs(int(match.group(1)) + 9 - want[0]) <= 12 and abs(int(match.group(2)) + 9 - want[1]) <= 12:
                        return int(match.group(3))
                return None
            finger_to_dot.append((console.wait_for(placed, 'the dot at %s' % (want,)) - moved) / 1e6)
            time.sleep(0.05)
        console.touch(driver, 'touchEnd', [])
    finally:
        if phone:
            phone.quit()
        if receiver:
            receiver.stop()
        desk.close()

    print('| The presenter\'s console, from outside, on Xvfb 1024x768 (%d rounds) | median | 90th percentile |'
          % args.rounds)
    print('| --- | ---: | ---: |')
    for name, values in (('a tap on Forward to its KeyPress at the slide (baseline)', tap_to_key),
                         ('the KeyPress to the new picture loaded in the page', key_to_picture),
                         ('a finger\'s move to the dot\'s window placed there', finger_to_dot)):
        print('| %s | %.1f ms | %.1f ms |' % (name, statistics.median(values), percentile(values, 0.9)))
    print('| bytes per picture (640x480 JPEG) | %d | %d (largest %d) |'
          % (statistics.median(sizes), percentile(sizes, 0.9), max(sizes)))
    print('| the receiver\'s CPU per press, page in front (grabs, JPEGs, sends) | %.1f ms | – |' % (cpu_shown * 1000))
    print('| the receiver\'s CPU per press, page hidden (no picture) | %.1f ms | – |' % (cpu_hidden * 1000))
    return 0


if __name__ == '__main__':
    sys.exit(main())
