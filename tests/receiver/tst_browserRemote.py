#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Tolvane developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# The browser remote in a real browser: the real tolvane-receiver on
# loopback, with a settings folder of the test's own, and its page in
# Debian's headless Chromium at a phone's size, driven by Selenium. The QR
# code that --pair prints is read back with zbarimg, and the address in it
# is what the phone opens. Last, under an Xvfb of the test's own, a tap on
# Forward becomes Page Down at a test window there.
#
#   tst_browserRemote.py --receiver PATH --watcher PATH [unittest options]
# Exits 77 when Chromium, its driver, Selenium, zbarimg or Xvfb is missing.

import argparse
import http.server
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import unittest

SKIP = 77

try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.by import By
    from selenium.webdriver.support.ui import WebDriverWait
except ImportError:
    print('SKIP: no Selenium (install python3-selenium)')
    sys.exit(SKIP)

# The twelve buttons as Tolvane's window has them: caption and word.
BUTTONS = [
    ('Forward', 'command1'), ('Back', 'command2'), ('Start', 'command3'), ('Stop', 'command4'),
    ('Slower', 'command5'), ('Faster', 'command6'), ('Music On', 'command8'), ('Music Off', 'command7'),
    ('Minimize', 'command9'), ('Maximize', 'command10'), ('Normal', 'command11'),
    ('Quit Slideshow', 'command12'),
]
# A phone: its screen in CSS pixels and its browser's name for itself.
PHONE = {
    'deviceMetrics': {'width': 390, 'height': 844, 'pixelRatio': 3.0, 'touch': True},
    'userAgent': 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) '
                 'Chrome/156.0.0.0 Mobile Safari/537.36',
}
WAIT = 20

args = None


def wait_for(condition, what, timeout=WAIT):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.02)
    raise AssertionError('timed out waiting for ' + what)


class Receiver:
    """The real program, its output collected line by line."""

    def __init__(self, config_home, web_port=0, display=None, dry_run=True):
        env = {k: v for k, v in os.environ.items() if k not in ('DISPLAY', 'WAYLAND_DISPLAY', 'XDG_SESSION_TYPE')}
        env['XDG_CONFIG_HOME'] = config_home
        if display:
            env['DISPLAY'] = display
        command = [args.receiver, '--no-window', '--listen', '127.0.0.1:0', '--web', '127.0.0.1:%d' % web_port, '--pair']
        if dry_run:
            command.append('--dry-run')
        self.lines = []
        self.lock = threading.Lock()
        self.process = subprocess.Popen(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                        text=True, encoding='utf-8')
        threading.Thread(target=self._read, daemon=True).start()
        match = wait_for(lambda: re.search(r'Browser remote on port (\d+)', self.text()), 'the receiver to start')
        self.web_port = int(match.group(1))

    def _read(self):
        for line in self.process.stdout:
            with self.lock:
                self.lines.append(line.rstrip('\n'))

    def text(self):
        with self.lock:
            return '\n'.join(self.lines)

    def log_lines(self, part):
        with self.lock:
            return [line for line in self.lines if part in line]

    def pairings(self):
        """Each pairing printed so far: (address, QR code text)."""
        text = self.text()
        found = []
        for match in re.finditer(r'open on it\n  (\S+)\n.*?\n  (\S+)\n\(used once[^\n]*\n((?:[ \u2580\u2584\u2588]+\n)+)',
                                 text + '\n'):
            found.append((match.group(1), match.group(3)))
            self.typing = match.group(2)
        return found

    def stop(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait(10)
        self.process.stdout.close()


def read_qr_code(text, folder):
    """The address in a QR code printed as half blocks (light modules drawn)."""
    rows = []
    for line in text.rstrip('\n').split('\n'):
        upper, lower = [], []
        for c in line:
            upper.append(c in '\u2588\u2580')
            lower.append(c in '\u2588\u2584')
        rows += [upper, lower]
    scale = 6
    width = max(len(r) for r in rows) * scale
    pixels = bytearray()
    for row in rows:
        line = bytearray()
        for light in row:
            line += (b'\xff' if light else b'\x00') * scale
        line += b'\xff' * (width - len(line))
        pixels += bytes(line) * scale
    path = os.path.join(folder, 'qr.pgm')
    with open(path, 'wb') as image:
        image.write(b'P5\n%d %d\n255\n' % (width, len(rows) * scale))
        image.write(bytes(pixels))
    result = subprocess.run(['zbarimg', '--quiet', '--raw', path], capture_output=True, text=True, timeout=30)
    return result.stdout.strip()


class Phone:
    """Headless Chromium at a phone's size, with a profile of its own."""

    def __init__(self, folder):
        self.profile = tempfile.mkdtemp(dir=folder)
        options = webdriver.ChromeOptions()
        options.binary_location = shutil.which('chromium')
        for flag in ('--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
                     '--disable-background-networking', '--disable-component-update', '--disable-sync',
                     '--no-proxy-server', '--disable-default-apps', '--disable-extensions',
                     '--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1', '--user-data-dir=' + self.profile):
            options.add_argument(flag)
        if os.geteuid() == 0:
            options.add_argument('--no-sandbox')
        options.add_experimental_option('mobileEmulation', PHONE)
        self.driver = webdriver.Chrome(service=Service(shutil.which('chromedriver')), options=options)
        self.driver.set_page_load_timeout(WAIT)

    def open(self, address):
        self.driver.get(address)

    def state(self):
        return self.driver.execute_script(
            "const s = document.getElementById('state'); return s ? s.dataset.state : '';")

    def wait_state(self, state):
        wait_for(lambda: self.state() == state, 'the page to be ' + state + ' (it is ' + self.state() + ')')

    def tap(self, caption):
        button = self.driver.find_element(By.XPATH, '//button[@class="command" and normalize-space()="%s"]' % caption)
        button.click()

    def quit(self):
        self.driver.quit()


def press_lines(receiver):
    return [line for line in receiver.lines if re.search(r'  command\d+ ', line)]


class BrowserRemoteTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix='tolvane-browser-')
        self.config = os.path.join(self.folder, 'config')
        os.mkdir(self.config)
        self.phones = []
        self.receiver = Receiver(self.config)

    def tearDown(self):
        for phone in self.phones:
            phone.quit()
        self.receiver.stop()
        shutil.rmtree(self.folder, ignore_errors=True)

    def phone(self):
        phone = Phone(self.folder)
        self.phones.append(phone)
        return phone

    def page_address(self):
        return 'http://127.0.0.1:%d/' % self.receiver.web_port

    def qr_address(self, index=-1):
        pairings = wait_for(lambda: self.receiver.pairings(), 'a pairing to be printed')
        printed, code = pairings[index]
        read = read_qr_code(code, self.folder)
        self.assertEqual(read, printed, 'the QR code holds the address printed above it')
        return read

    def paired_phone(self):
        address = self.qr_address()
        phone = self.phone()
        phone.open(address)
        phone.wait_state('connected')
        return phone

    def test_thePageLoadsFromTheReceiverAlone(self):
        phone = self.phone()
        phone.open(self.page_address())
        phone.wait_state('unpaired')
        driver = phone.driver
        self.assertEqual(driver.title, 'Tolvane')
        buttons = driver.find_elements(By.CSS_SELECTOR, 'button.command')
        self.assertEqual([(b.accessible_name, b.get_attribute('data-word')) for b in buttons], BUTTONS)
        # Touch-sized, and Forward the largest.
        sizes = [b.size['width'] * b.size['height'] for b in buttons]
        self.assertTrue(all(b.size['height'] >= 44 for b in buttons), sizes)
        self.assertEqual(max(sizes), sizes[0])
        self.assertTrue(all(size < sizes[0] for size in sizes[1:]))
        # Every file came from the receiver, nothing from anywhere else.
        sources = driver.execute_script(
            "return performance.getEntriesByType('resource').map(e => e.name)"
            ".concat([performance.getEntriesByType('navigation')[0].name]);")
        self.assertTrue(sources)
        for source in sources:
            self.assertTrue(source.startswith(self.page_address()), source)
        # The page says how to pair, and the clock and timer run on it.
        self.assertTrue(driver.find_element(By.ID, 'pairing').is_displayed())
        self.assertRegex(driver.find_element(By.ID, 'clock').text, r'^\d\d:\d\d$')
        driver.find_element(By.ID, 'timerRun').click()
        wait_for(lambda: driver.find_element(By.ID, 'elapsed').text != '0:00', 'the talk timer to run', 5)
        # Landscape: still every button on the screen, Forward still the largest.
        driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride',
                               {'width': 844, 'height': 390, 'deviceScaleFactor': 3, 'mobile': True})
        wait_for(lambda: driver.execute_script('return innerWidth > innerHeight'), 'landscape')
        buttons = driver.find_elements(By.CSS_SELECTOR, 'button.command')
        sizes = [b.size['width'] * b.size['height'] for b in buttons]
        self.assertEqual(max(sizes), sizes[0])
        for button in buttons:
            self.assertLessEqual(button.location['y'] + button.size['height'], 391, button.accessible_name)

    def test_pairingThroughTheQrCodeAndEachButtonsAction(self):
        phone = self.paired_phone()
        driver = phone.driver
        # The secret is out of the address bar; the token is kept.
        self.assertEqual(driver.execute_script('return location.hash'), '')
        self.assertTrue(driver.execute_script("return localStorage.getItem('tolvane-device-token')"))
        wait_for(lambda: self.receiver.log_lines('paired the phone "Chrome on Android"'), 'the pairing in the log')
        for caption, _ in BUTTONS:
            phone.tap(caption)
            wait_for(lambda: len(press_lines(self.receiver)) == BUTTONS.index((caption, _)) + 1,
                     'the press of ' + caption)
        lines = press_lines(self.receiver)
        expected = ['PgDown (dry run)', 'PgUp (dry run)', 'F5 (dry run)', 'Esc (dry run)', 'does nothing',
                    'does nothing', 'Media Play (dry run)', 'Media Pause (dry run)', 'Minimize window (dry run)',
                    'Maximize window (dry run)', 'Normal window (dry run)', 'does nothing']
        for line, (caption, word), action in zip(lines, BUTTONS, expected):
            self.assertTrue(line.endswith('"Chrome on Android"  %s %s: %s' % (word, caption, action)), line)
        # Nothing secret in the log: not the token, not a secret in force or used.
        token = driver.execute_script("return localStorage.getItem('tolvane-device-token')")
        log = self.receiver.text()
        for address, _ in self.receiver.pairings():
            log = log.replace(address, '')
        self.assertNotIn(token, log)
        for address, _ in self.receiver.pairings():
            self.assertNotIn(address.split('#')[1], log)

    def test_nothingPressesWithoutAValidPairing(self):
        paired = self.paired_phone()
        token = paired.driver.execute_script("return localStorage.getItem('tolvane-device-token')")
        stale = self.receiver.pairings()[0][0]

        # No token: the page says how to pair; a press sent by hand does nothing.
        bare = self.phone()
        bare.open(self.page_address())
        bare.wait_state('unpaired')
        bare.tap('Forward')
        sent = bare.driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            const ws = new WebSocket('ws://' + location.host + '/ws');
            ws.onopen = () => ws.send(JSON.stringify({press: 'command1'}));
            ws.onmessage = (e) => done(e.data);
            setTimeout(() => done('nothing'), 5000);""")
        self.assertEqual(json.loads(sent), {'unpaired': 'not-paired'})

        # A wrong token.
        bare.driver.execute_script("localStorage.setItem('tolvane-device-token', 'A'.repeat(43))")
        bare.driver.refresh()
        bare.wait_state('unpaired')
        self.assertIn('no longer paired', bare.driver.find_element(By.ID, 'pairingWhy').text)
        bare.tap('Forward')

        # The secret that the first phone used.
        late = self.phone()
        late.open(stale)
        late.wait_state('unpaired')
        self.assertIn('wrong or was used', late.driver.find_element(By.ID, 'pairingWhy').text)
        late.tap('Forward')

        # A page elsewhere that the phone opens, which even knows a token.
        class Foreign(http.server.BaseHTTPRequestHandler):
            web_port = self.receiver.web_port

            def do_GET(self):
                body = ("<!DOCTYPE html><title>elsewhere</title><script>"
                        "const ws = new WebSocket('ws://127.0.0.1:%d/ws');"
                        "ws.onopen = () => { ws.send(JSON.stringify({token: '%s'}));"
                        " ws.send(JSON.stringify({press: 'command1'})); };"
                        "ws.onerror = () => { document.title = 'refused'; };"
                        "</script>" % (self.web_port, token)).encode()
                self.send_response(200)
                self.send_header('Content-Type', 'text/html')
                self.send_header('Content-Length', str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            def log_message(self, *_):
                pass

        server = http.server.HTTPServer(('127.0.0.1', 0), Foreign)
        threading.Thread(target=server.serve_forever, daemon=True).start()
        try:
            late.open('http://127.0.0.1:%d/' % server.server_address[1])
            wait_for(lambda: late.driver.title == 'refused', 'the foreign page to be refused')
        finally:
            server.shutdown()
            server.server_close()
        wait_for(lambda: self.receiver.log_lines('refused 403: a WebSocket from a page elsewhere'),
                 'the foreign Origin in the log')

        # After all that, only the paired phone's press has made anything.
        self.assertEqual(press_lines(self.receiver), [])
        paired.tap('Back')
        wait_for(lambda: press_lines(self.receiver), 'the paired press')
        self.assertEqual(len(press_lines(self.receiver)), 1)
        self.assertIn('command2 Back', press_lines(self.receiver)[0])

    def test_thePageReconnectsAfterARestartAndKeepsItsPairing(self):
        phone = self.paired_phone()
        port = self.receiver.web_port
        self.receiver.stop()
        phone.wait_state('offline')
        self.receiver = Receiver(self.config, web_port=port)
        phone.wait_state('connected')
        wait_for(lambda: self.receiver.log_lines('the phone "Chrome on Android" connected'), 'the phone back')
        phone.tap('Forward')
        wait_for(lambda: press_lines(self.receiver), 'a press after the restart')
        self.assertIn('command1 Forward: PgDown', press_lines(self.receiver)[0])

    def test_aRemovedPhoneIsRefused(self):
        phone = self.paired_phone()
        port = self.receiver.web_port
        self.receiver.stop()
        path = os.path.join(self.config, 'tolvane-receiver-phones.json')
        with open(path) as kept:
            phones = json.load(kept)
        self.assertEqual(len(phones['phones']), 1)
        phones['phones'] = []
        with open(path, 'w') as kept:
            json.dump(phones, kept)
        self.receiver = Receiver(self.config, web_port=port)
        phone.wait_state('unpaired')
        self.assertIn('no longer paired', phone.driver.find_element(By.ID, 'pairingWhy').text)
        phone.tap('Forward')
        self.assertIsNone(phone.driver.execute_script("return localStorage.getItem('tolvane-device-token')"))
        self.assertEqual(press_lines(self.receiver), [])

    def test_theCodeForTypingPairsFromThePagesForm(self):
        wait_for(lambda: self.receiver.pairings(), 'a pairing to be printed')
        code = self.receiver.typing.split('#')[1]
        self.assertRegex(code, r'^[A-Z]{4}-[A-Z]{4}$')
        phone = self.phone()
        phone.open(self.page_address())
        phone.wait_state('unpaired')
        field = phone.driver.find_element(By.ID, 'pairCode')
        field.send_keys(code.lower().replace('-', ' '))
        phone.driver.find_element(By.ID, 'pairButton').click()
        phone.wait_state('connected')
        phone.tap('Stop')
        wait_for(lambda: press_lines(self.receiver), 'the press')
        self.assertIn('command4 Stop: Esc', press_lines(self.receiver)[0])

    def test_twoPhonesAtOnce(self):
        first = self.paired_phone()
        # Each use makes a new secret, printed with a new QR code.
        wait_for(lambda: len(self.receiver.pairings()) == 2, 'a new pairing after the first use')
        second = self.paired_phone()
        first.tap('Forward')
        second.tap('Back')
        first.tap('Start')
        wait_for(lambda: len(press_lines(self.receiver)) == 3, 'three presses')
        lines = press_lines(self.receiver)
        peers = [line.split('  ')[1].split(' ')[0] for line in lines]
        self.assertEqual(peers[0], peers[2])
        self.assertNotEqual(peers[0], peers[1])
        self.assertEqual([line.split('  ')[2].split(':')[0] for line in lines],
                         ['command1 Forward', 'command2 Back', 'command3 Start'])


class UnderXvfbTest(unittest.TestCase):
    """A tap on Forward becomes Page Down at a focused window."""

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix='tolvane-browser-x-')
        self.xvfb = subprocess.Popen(['Xvfb', '-displayfd', '1', '-nolisten', 'tcp', '-screen', '0', '640x480x24'],
                                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.display = ':' + self.xvfb.stdout.readline().strip()
        self.watcher = subprocess.Popen([args.watcher, self.display], stdout=subprocess.PIPE, text=True)
        self.keys = []
        self.assertEqual(self.watcher.stdout.readline().strip(), 'ready')
        threading.Thread(target=self._read, daemon=True).start()
        self.receiver = Receiver(self.folder, display=self.display, dry_run=False)
        self.phone = None

    def _read(self):
        for line in self.watcher.stdout:
            self.keys.append(line.strip())

    def tearDown(self):
        if self.phone:
            self.phone.quit()
        self.receiver.stop()
        for process in (self.watcher, self.xvfb):
            process.terminate()
            process.wait(10)
            process.stdout.close()
        shutil.rmtree(self.folder, ignore_errors=True)

    def test_aTapOnForwardIsPageDown(self):
        printed, code = wait_for(lambda: self.receiver.pairings(), 'a pairing')[0]
        self.phone = Phone(self.folder)
        self.phone.open(read_qr_code(code, self.folder))
        self.phone.wait_state('connected')
        self.phone.tap('Forward')
        wait_for(lambda: self.keys, 'a key at the test window')
        self.assertEqual(self.keys, ['Next'])


def main():
    global args
    parser = argparse.ArgumentParser()
    parser.add_argument('--receiver', required=True)
    parser.add_argument('--watcher', required=True)
    args, rest = parser.parse_known_args()
    for program in ('chromium', 'chromedriver', 'zbarimg', 'Xvfb'):
        if not shutil.which(program):
            print('SKIP: no %s (the setup script installs it)' % program)
            return SKIP
    # Chromium writes its crash reports and caches under the home whatever
    # its profile folder: give it, and everything started from here, a home
    # of this run's own.
    home = tempfile.mkdtemp(prefix='tolvane-home-')
    for name, sub in (('HOME', ''), ('XDG_CONFIG_HOME', 'config'), ('XDG_CACHE_HOME', 'cache'),
                      ('XDG_DATA_HOME', 'data')):
        os.environ[name] = os.path.join(home, sub) if sub else home
    result = unittest.main(argv=[sys.argv[0]] + rest, exit=False, verbosity=2).result
    return 0 if result.wasSuccessful() else 1


if __name__ == '__main__':
    sys.exit(main())
