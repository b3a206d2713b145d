#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Tolvane developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# The phone as the presenter's console, in a real browser: the real
# tolvane-receiver on loopback, on an Xvfb of the test's own under a real
# window manager, with a full-screen slide of the test's own in front that
# paints a colour and the next one on Page Down; the page in Debian's
# headless Chromium at a phone's size, driven by Selenium. What the page's
# picture shows is read through a canvas; the pointer's dot is read back
# from X; the page's clock is the test's.
#
#   tst_presenterConsole.py --receiver PATH --slide PATH [unittest options]
# CTest runs each case as its own test; --list prints them. Exits 77 when
# Chromium, its driver, Selenium, Xvfb, icewm or xwininfo is missing.

import argparse
import json
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tst_browserRemote as browser  # noqa: E402  (its phone, QR code reader and waits)

SKIP = 77
WAIT = 20
wait_for = browser.wait_for
args = None


def start_xvfb(folder):
    read, write = os.pipe()
    xvfb = subprocess.Popen(['Xvfb', '-displayfd', str(write), '-nolisten', 'tcp', '-screen', '0', '1024x768x24'],
                            pass_fds=(write,), stderr=subprocess.DEVNULL)
    os.close(write)
    number = b''
    while not number.endswith(b'\n'):
        chunk = os.read(read, 16)
        if not chunk:
            break
        number += chunk
    os.close(read)
    return xvfb, ':' + number.decode().strip()


def stop(process):
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(10)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait(10)


class Lines:
    """A program's output, collected line by line."""

    def __init__(self, process):
        self.process = process
        self.lines = []
        self.lock = threading.Lock()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.process.stdout:
            with self.lock:
                self.lines.append(line.rstrip('\n'))

    def text(self):
        with self.lock:
            return '\n'.join(self.lines)

    def has(self, line):
        with self.lock:
            return line in self.lines


class Desk:
    """The slideshow computer: its display, window manager and slide."""

    def __init__(self, folder):
        self.xvfb, self.display = start_xvfb(folder)
        self.env = dict(os.environ, DISPLAY=self.display, HOME=folder, XDG_CONFIG_HOME=os.path.join(folder, 'config'))
        for name in ('WAYLAND_DISPLAY', 'XDG_SESSION_TYPE'):
            self.env.pop(name, None)
        self.slide = None
        self.manager_log = os.path.join(folder, 'icewm.log')
        with open(self.manager_log, 'w') as log:
            self.manager = subprocess.Popen(['icewm'], env=self.env, stdout=subprocess.DEVNULL, stderr=log)
        try:
            # A loaded two-core machine can take its time.
            wait_for(lambda: 'window id' in self.xprop_root('_NET_SUPPORTING_WM_CHECK')
                     or self.manager.poll() is not None, 'the window manager', 60)
            if self.manager.poll() is not None:
                with open(self.manager_log) as log:
                    raise AssertionError('icewm ended with status %d: %s (Xvfb on %s: %s)' % (
                        self.manager.returncode, log.read(), self.display,
                        'running' if self.xvfb.poll() is None else 'ended with %d' % self.xvfb.returncode))
            self.slide = subprocess.Popen([args.slide, self.display], env=self.env, stdin=subprocess.PIPE,
                                          stdout=subprocess.PIPE, text=True)
            self.said = Lines(self.slide)
            wait_for(lambda: self.said.has('colour #1e50c8'), 'the slide')
        except BaseException:
            # Left running, they would hold the test's output open to its timeout.
            self.close()
            raise

    def xprop_root(self, name):
        result = subprocess.run(['xprop', '-root', name], env=self.env, capture_output=True, text=True)
        return result.stdout

    def tell(self, line):
        self.slide.stdin.write(line + '\n')
        self.slide.stdin.flush()

    def dot(self):
        """The pointer's dot as X has it: (x, y, width, height, viewable), or None."""
        result = subprocess.run(['xwininfo', '-name', 'Tolvane pointer'], env=self.env, capture_output=True,
                                text=True)
        if result.returncode != 0:
            return None
        values = dict(re.findall(r'^\s*([A-Za-z -]+):\s+(.*)$', result.stdout, re.M))
        return (int(values['Absolute upper-left X']), int(values['Absolute upper-left Y']), int(values['Width']),
                int(values['Height']), values['Map State'] == 'IsViewable')

    def close(self):
        for process in (self.slide, self.manager, self.xvfb):
            if process:
                stop(process)
        if self.slide:
            self.slide.stdout.close()


class Receiver(browser.Receiver):
    """The real program on the desk's display, making real keys."""

    def __init__(self, config_home, desk, screen=True, window=False):
        env = dict(desk.env, XDG_CONFIG_HOME=config_home,
                   DBUS_SESSION_BUS_ADDRESS='unix:path=' + os.path.join(config_home, 'no-bus'))
        command = [args.receiver, '--listen', '127.0.0.1:0', '--web', '127.0.0.1:0', '--pair']
        if not window:
            command.append('--no-window')
        if screen:
            command.append('--screen-to-phones')
        self.lines = []
        self.lock = threading.Lock()
        self.process = subprocess.Popen(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                        text=True, encoding='utf-8')
        threading.Thread(target=self._read, daemon=True).start()
        match = wait_for(lambda: re.search(r'Browser remote on port (\d+)', self.text()), 'the receiver to start')
        self.web_port = int(match.group(1))


class Phone(browser.Phone):
    """The browser remote's phone, whose clock and vibrator are the test's,
    and whose WebSocket frames are counted."""

    def __init__(self, folder):
        options_hook = browser.webdriver.ChromeOptions

        def with_log():
            options = options_hook()
            options.set_capability('goog:loggingPrefs', {'performance': 'ALL'})
            return options
        browser.webdriver.ChromeOptions = with_log
        try:
            super().__init__(folder)
        finally:
            browser.webdriver.ChromeOptions = options_hook
        self.driver.execute_cdp_cmd('Page.addScriptToEvaluateOnNewDocument', {'source': '''
            (() => {
              const key = 'tolvane-test-clock';
              const realNow = Date.now.bind(Date);
              const RealDate = Date;
              window.testClock = {
                offset() { return Number(sessionStorage.getItem(key) || 0); },
                advance(ms) { sessionStorage.setItem(key, String(this.offset() + ms)); },
              };
              Date.now = () => realNow() + window.testClock.offset();
              window.Date = class extends RealDate {
                constructor(...a) { if (a.length) super(...a); else super(Date.now()); }
                static now() { return realNow() + window.testClock.offset(); }
              };
              window.vibrations = [];
              navigator.vibrate = (pattern) => { window.vibrations.push(pattern); return true; };
            })();'''})
        self.binary_frames = 0

    def frames(self):
        """Counts the binary frames (pictures) received since the last call."""
        for entry in self.driver.get_log('performance'):
            message = json.loads(entry['message'])['message']
            if message['method'] == 'Network.webSocketFrameReceived' and message['params']['response']['opcode'] == 2:
                self.binary_frames += 1
        return self.binary_frames

    def picture_colour(self):
        """The middle of the picture shown, through a canvas, or None."""
        return browser.picture_colour(self.driver)

    def shows(self, colour):
        return browser.shows_colour(self.driver, colour)


def touch(driver, kind, points):
    driver.execute_cdp_cmd('Input.dispatchTouchEvent', {
        'type': kind, 'touchPoints': [{'x': x, 'y': y} for x, y in points]})


class PresenterConsoleTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix='tolvane-console-')
        self.config = os.path.join(self.folder, 'receiver-config')
        os.mkdir(self.config)
        self.phones = []
        self.receiver = None
        try:
            self.desk = Desk(self.folder)
        except BaseException:
            shutil.rmtree(self.folder, ignore_errors=True)
            raise

    def tearDown(self):
        for phone in self.phones:
            phone.quit()
        if self.receiver:
            self.receiver.stop()
        self.desk.close()
        shutil.rmtree(self.folder, ignore_errors=True)

    def start(self, screen=True, window=False):
        self.receiver = Receiver(self.config, self.desk, screen, window)

    def phone(self):
        phone = Phone(self.folder)
        self.phones.append(phone)
        return phone

    def paired_phone(self):
        pairings = wait_for(lambda: self.receiver.pairings(), 'a pairing to be printed')
        address = browser.read_qr_code(pairings[-1][1], self.folder)
        phone = self.phone()
        phone.open(address)
        phone.wait_state('unpaired')
        phone.pair()
        phone.wait_state('connected')
        return phone

    def test_aTapOnForwardBringsTheNewSlide(self):
        self.start()
        phone = self.paired_phone()
        wait_for(lambda: phone.shows('#1e50c8'), 'the first slide on the phone')
        driver = phone.driver
        self.assertEqual(driver.find_element(browser.By.ID, 'picture').get_attribute('alt'),
                         'The screen: TestSlide, \u201cThe slide\u201d')
        colours = ['#28b428', '#e6c81e', '#8c28b4', '#dc3c14', '#14b4b4', '#1e50c8']
        times = []
        for colour in colours:
            started = time.monotonic()
            phone.driver.find_element(browser.By.ID, 'Command1').click()
            wait_for(lambda: phone.shows(colour), 'the slide ' + colour + ' on the phone')
            times.append((time.monotonic() - started) * 1000)
        self.assertTrue(self.desk.said.has('colour #14b4b4'))
        # A first look, not the benchmark's figure (bench/ measures it).
        print('tap to new picture: median %.0f ms, slowest %.0f ms' % (statistics.median(times), max(times)),
              file=sys.stderr)

    def test_aTapOnThePictureOpensItFullSize(self):
        self.start()
        phone = self.paired_phone()
        wait_for(lambda: phone.shows('#1e50c8'), 'the slide on the phone')
        driver = phone.driver
        area = driver.find_element(browser.By.ID, 'pointerArea')
        box = driver.execute_script('const r = arguments[0].getBoundingClientRect(); return [r.x, r.y, r.width, r.height];', area)
        middle = (box[0] + box[2] / 2, box[1] + box[3] / 2)
        touch(driver, 'touchStart', [middle])
        touch(driver, 'touchEnd', [])
        wait_for(lambda: driver.execute_script("return document.getElementById('pictureFull').open"), 'the full-size picture')
        self.assertEqual(driver.find_element(browser.By.ID, 'pictureFullImage').get_attribute('alt'),
                         'The screen: TestSlide, \u201cThe slide\u201d')
        # A tap is no pointing: no dot came.
        dot = self.desk.dot()
        self.assertTrue(dot is None or not dot[4], dot)

    def test_noPictureWhileTheSettingIsOff(self):
        # The window's setting, as the user finds it: unticked.
        self.start(screen=False, window=True)
        phone = self.paired_phone()
        # The slideshow in front again, as during a talk.
        self.desk.tell('focus')
        driver = phone.driver
        wait_for(lambda: driver.find_element(browser.By.ID, 'screenNote').is_displayed(), 'the note that it is off')
        self.assertIn('Show the screen on paired phones', driver.find_element(browser.By.ID, 'screenNote').text)
        phone.driver.find_element(browser.By.ID, 'Command1').click()
        wait_for(lambda: self.desk.said.has('colour #28b428'), 'the key at the slide')
        self.desk.tell('next')
        wait_for(lambda: self.desk.said.has('colour #e6c81e'), 'the next slide')
        phone.driver.find_element(browser.By.ID, 'Command1').click()
        wait_for(lambda: self.desk.said.has('colour #8c28b4'), 'the key at the slide')
        # The page had time to be sent a picture after each press: none came.
        phone.driver.execute_script('return 1')
        self.assertEqual(phone.frames(), 0)
        self.assertTrue(driver.find_element(browser.By.ID, 'screenNote').is_displayed())

    def test_noPictureWhileThePageIsHidden(self):
        self.start()
        phone = self.paired_phone()
        wait_for(lambda: phone.shows('#1e50c8'), 'the slide on the phone')
        driver = phone.driver
        # The phone's screen goes off, or another tab comes in front.
        driver.execute_cdp_cmd('Page.setWebLifecycleState', {'state': 'frozen'})
        driver.execute_cdp_cmd('Page.setWebLifecycleState', {'state': 'active'})
        self.assertEqual(driver.execute_script('return document.visibilityState'), 'hidden')
        wait_for(lambda: self.receiver.process.poll() is None, 'the receiver')
        before = phone.frames()
        for colour in ('#28b428', '#e6c81e'):
            self.desk.tell('next')
            wait_for(lambda: self.desk.said.has('colour ' + colour), 'the next slide')
        # Each change would have been sent within the watch's interval: wait two.
        time.sleep(1.2)
        self.assertEqual(phone.frames(), before)

    def test_anUnpairedPageGetsNoPicture(self):
        self.start()
        phone = self.phone()
        phone.open('http://127.0.0.1:%d/' % self.receiver.web_port)
        phone.wait_state('unpaired')
        self.desk.tell('next')
        wait_for(lambda: self.desk.said.has('colour #28b428'), 'the next slide')
        time.sleep(1.2)
        self.assertEqual(phone.frames(), 0)
        self.assertFalse(phone.driver.find_element(browser.By.ID, 'pointerArea').is_displayed())

    def test_aDragMovesTheDotAndLiftingHidesIt(self):
        self.start()
        phone = self.paired_phone()
        wait_for(lambda: phone.shows('#1e50c8'), 'the slide on the phone')
        driver = phone.driver
        area = driver.find_element(browser.By.ID, 'pointerArea')
        x, y, width, height = driver.execute_script(
            'const r = arguments[0].getBoundingClientRect(); return [r.x, r.y, r.width, r.height];', area)
        # The pointer area has the screen's shape, so a point on it is that point of the screen.
        self.assertAlmostEqual(width / height, 1024 / 768, delta=0.02)
        start = (x + width * 0.5, y + height * 0.5)
        touch(driver, 'touchStart', [start])
        for step in range(1, 21):
            touch(driver, 'touchMove', [(start[0] - width * 0.25 * step / 20, start[1] + height * 0.25 * step / 20)])
        end_fraction = (0.25, 0.75)
        def dot_at():
            dot = self.desk.dot()
            if not dot or not dot[4]:
                return None
            centre = (dot[0] + dot[2] / 2, dot[1] + dot[3] / 2)
            return abs(centre[0] - end_fraction[0] * 1023) <= 4 and abs(centre[1] - end_fraction[1] * 767) <= 4
        wait_for(dot_at, 'the dot where the finger is (it is at %s)' % (self.desk.dot(),))
        touch(driver, 'touchEnd', [])
        wait_for(lambda: not self.desk.dot()[4], 'the dot to go')
        # The slide kept the keys: a tap still turns its page.
        phone.driver.find_element(browser.By.ID, 'Command1').click()
        wait_for(lambda: self.desk.said.has('colour #28b428'), 'Page Down at the slide')

    def test_theCountdownsMarksFire(self):
        self.start()
        phone = self.paired_phone()
        driver = phone.driver
        driver.find_element(browser.By.CSS_SELECTOR, '#timerSettings summary').click()
        length = driver.find_element(browser.By.ID, 'timerLength')
        length.send_keys('10')
        driver.execute_script("arguments[0].dispatchEvent(new Event('change'))", length)
        self.assertEqual(driver.find_element(browser.By.ID, 'timerMarks').get_attribute('value'), '5, 1, 0')
        shown = lambda: driver.find_element(browser.By.ID, 'elapsed').text
        mark = lambda: driver.find_element(browser.By.ID, 'timer').get_attribute('data-mark')
        wait_for(lambda: shown() == '10:00', 'ten minutes to go')
        driver.find_element(browser.By.ID, 'timerRun').click()
        self.assertEqual(mark(), '')
        for advance, text, colour, vibrations in ((5 * 60000, '5:00', 'soon', 1), (4 * 60000, '1:00', 'near', 2),
                                                  (60000, '0:00', 'up', 3)):
            driver.execute_script('testClock.advance(arguments[0])', advance)
            wait_for(lambda: mark() == colour, 'the mark ' + colour + ' (it is ' + str(mark()) + ')')
            # The test's clock jumps; the real one goes on a little meanwhile.
            minutes, seconds = shown().lstrip('-').split(':')
            left = int(minutes) * 60 + int(seconds)
            self.assertTrue(int(text.split(':')[0]) * 60 - 5 <= left <= int(text.split(':')[0]) * 60, shown())
            self.assertEqual(len(driver.execute_script('return vibrations')), vibrations)
        # A reload finds it running, past its time, each mark fired once.
        driver.execute_script('testClock.advance(15000)')
        driver.refresh()
        wait_for(lambda: driver.find_element(browser.By.ID, 'elapsed').text.startswith('-0:1'), 'the time over')
        self.assertEqual(mark(), 'up')
        self.assertEqual(driver.execute_script('return vibrations.length'), 0)
        self.assertEqual(driver.find_element(browser.By.ID, 'timerRun').text, 'Pause timer')

    def test_aPlainHttpPageSaysItCannotKeepTheScreenOn(self):
        self.start()
        phone = self.phone()
        driver = phone.driver
        # Loopback counts as secure; a phone on the network opens plain HTTP.
        driver.execute_cdp_cmd('Page.addScriptToEvaluateOnNewDocument', {'source':
            "Object.defineProperty(window, 'isSecureContext', { get: () => false });"})
        phone.open('http://127.0.0.1:%d/' % self.receiver.web_port)
        phone.wait_state('unpaired')
        note = driver.find_element(browser.By.ID, 'awakeNote')
        self.assertTrue(note.is_displayed())
        self.assertIn('cannot keep the phone\'s screen on', note.text)


def main():
    global args
    parser = argparse.ArgumentParser()
    parser.add_argument('--receiver', required=True)
    parser.add_argument('--slide', required=True)
    parser.add_argument('--list', action='store_true')
    args, rest = parser.parse_known_args()
    if args.list:
        for name in unittest.TestLoader().getTestCaseNames(PresenterConsoleTest):
            print('PresenterConsoleTest.' + name)
        return 0
    browser.args = args
    missing = [tool for tool in ('chromium', 'chromedriver', 'Xvfb', 'icewm', 'xwininfo', 'xprop', 'zbarimg')
               if not shutil.which(tool)]
    if browser.webdriver is None:
        missing.append('python3-selenium')
    if missing:
        print('SKIP: missing ' + ', '.join(missing))
        return SKIP
    with browser.own_home():
        program = unittest.main(argv=[sys.argv[0]] + rest, exit=False)
    return 0 if program.result.wasSuccessful() else 1


if __name__ == '__main__':
    sys.exit(main())
