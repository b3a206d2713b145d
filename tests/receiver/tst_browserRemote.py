#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Tolvane developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# The browser remote in a real browser: the real tolvane-receiver on
# loopback, with a settings folder of the test's own, and its page in
# Debian's headless Chromium at a phone's size, driven by Selenium. The QR
# code that --pair prints is read back with zbarimg, and the address in it
# is what the phone opens. A proxy of the test's own between the page and
# the receiver records what a listener on the network would see. Last,
# under an Xvfb of the test's own, a tap on Forward becomes Page Down at a
# test window there.
#
#   tst_browserRemote.py --receiver PATH [--watcher PATH] [unittest options]
# CTest runs each case as its own test (name it, e.g. BrowserRemoteTest.test_x;
# --list prints them). Exits 77 when Chromium, its driver, Selenium or
# zbarimg is missing, and for the Xvfb case without Xvfb or --watcher.

import argparse
import base64
import contextlib
import http.server
import json
import os
import re
import select
import shutil
import signal
import socket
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
    webdriver = None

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


@contextlib.contextmanager
def own_home():
    """Chromium writes its crash reports and caches under the home whatever
    its profile folder: this gives it, and everything started from here, a
    home of the run's own."""
    home = tempfile.mkdtemp(prefix='tolvane-home-')
    for name, sub in (('HOME', ''), ('XDG_CONFIG_HOME', 'config'), ('XDG_CACHE_HOME', 'cache'),
                      ('XDG_DATA_HOME', 'data')):
        os.environ[name] = os.path.join(home, sub) if sub else home
    try:
        yield home
    finally:
        shutil.rmtree(home, ignore_errors=True)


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

    def __init__(self, config_home, web_port=0, display=None, dry_run=True, screen=False):
        env = {k: v for k, v in os.environ.items() if k not in ('DISPLAY', 'WAYLAND_DISPLAY', 'XDG_SESSION_TYPE')}
        env['XDG_CONFIG_HOME'] = config_home
        if display:
            env['DISPLAY'] = display
        command = [args.receiver, '--no-window', '--listen', '127.0.0.1:0', '--web', '127.0.0.1:%d' % web_port, '--pair']
        if dry_run:
            command.append('--dry-run')
        if screen:
            command.append('--screen-to-phones')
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
        for match in re.finditer(r'open on it\n  (\S+)\n.*?\n  (\S+)\n\(used once[^\n]*\nOn a shared network, scan the QR code[^\n]*\n((?:[ \u2580\u2584\u2588]+\n)+)',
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


def picture_colour(driver):
    """The middle of the page's picture of the screen, through a canvas: [r, g, b, number], or None."""
    return driver.execute_script('''
        const img = document.getElementById('picture');
        if (img.hidden || !img.complete || !img.naturalWidth) return null;
        const canvas = document.createElement('canvas');
        canvas.width = img.naturalWidth; canvas.height = img.naturalHeight;
        const context = canvas.getContext('2d');
        context.drawImage(img, 0, 0);
        const d = context.getImageData(img.naturalWidth >> 1, img.naturalHeight >> 1, 1, 1).data;
        return [d[0], d[1], d[2], Number(img.dataset.number)];''')


def shows_colour(driver, colour):
    """Whether the page's picture shows colour (#rrggbb) in its middle, give or take the JPEG's loss."""
    seen = picture_colour(driver)
    wanted = [int(colour[i:i + 2], 16) for i in (1, 3, 5)]
    return seen is not None and all(abs(a - b) <= 12 for a, b in zip(seen[:3], wanted))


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

    def wait_prepared(self, counter):
        """Until the page has its next press made ahead, for that counter."""
        prepared = lambda: self.driver.execute_script("return document.getElementById('state').dataset.prepared")
        wait_for(lambda: prepared() == str(counter), 'a press made ahead for %d (it is %s)' % (counter, prepared()))

    def why(self):
        return self.driver.find_element(By.ID, 'pairingWhy').text

    def tap(self, caption):
        button = self.driver.find_element(By.XPATH, '//button[@class="command" and normalize-space()="%s"]' % caption)
        button.click()

    def pair(self, name=None, code=None):
        """Names the phone in the page's form and presses Pair (typing the code first when given)."""
        wait_for(lambda: self.driver.find_element(By.ID, 'pairButton').is_displayed(), 'the Pair button')
        if code is not None:
            field = self.driver.find_element(By.ID, 'pairCode')
            field.clear()
            field.send_keys(code)
        if name is not None:
            field = self.driver.find_element(By.ID, 'pairName')
            field.clear()
            field.send_keys(name)
        self.driver.find_element(By.ID, 'pairButton').click()

    def device(self):
        return self.driver.execute_script("return localStorage.getItem('tolvane-device')")

    def quit(self):
        self.driver.quit()


def press_lines(receiver):
    return [line for line in receiver.lines if re.search(r'  command\d+ ', line)]


class Listener:
    """A proxy between the page and the receiver that records what anyone on
    the network could read: every byte, with the page's frames unmasked (a
    mask hides nothing, its key is in the frame). The port in Host, Origin
    and the page's policy is changed to and fro, so that the receiver sees
    its own."""

    def __init__(self, target_port):
        self.target = target_port
        self.server = socket.socket()
        self.server.bind(('127.0.0.1', 0))
        self.server.listen(16)
        self.port = self.server.getsockname()[1]
        self.lock = threading.Lock()
        self.seen = b''
        self.running = True
        threading.Thread(target=self._accept, daemon=True).start()

    def _accept(self):
        while self.running:
            try:
                client, _ = self.server.accept()
            except OSError:
                return
            try:
                upstream = socket.create_connection(('127.0.0.1', self.target))
            except OSError:
                # The receiver is away, restarting: the page tries again.
                client.close()
                continue
            threading.Thread(target=self._pipe, args=(client, upstream), daemon=True).start()

    def _record(self, data):
        with self.lock:
            self.seen += data

    def _pipe(self, client, upstream):
        own = b'127.0.0.1:%d' % self.port
        theirs = b'127.0.0.1:%d' % self.target
        frames = b''
        in_frames = False
        head = b''
        try:
            while True:
                ready, _, _ = select.select([client, upstream], [], [], 30)
                if not ready:
                    return
                for side in ready:
                    data = side.recv(65536)
                    if not data:
                        return
                    if side is client:
                        if not in_frames:
                            head += data
                            end = head.find(b'\r\n\r\n')
                            if end < 0:
                                continue
                            data, rest = head[:end + 4], head[end + 4:]
                            self._record(data)
                            upstream.sendall(data.replace(own, theirs))
                            in_frames = data.startswith(b'GET /ws ')
                            head = b''
                            if not in_frames:
                                continue
                            data = rest
                        frames += data
                        frames = self._unmask(frames)
                        upstream.sendall(data)
                    else:
                        self._record(data)
                        client.sendall(data.replace(theirs, own))
        except OSError:
            pass
        finally:
            client.close()
            upstream.close()

    def _unmask(self, buffer):
        while len(buffer) >= 2:
            length = buffer[1] & 0x7f
            at = 2
            if length == 126:
                if len(buffer) < 4:
                    break
                length = int.from_bytes(buffer[2:4], 'big')
                at = 4
            elif length == 127:
                if len(buffer) < 10:
                    break
                length = int.from_bytes(buffer[2:10], 'big')
                at = 10
            masked = buffer[1] & 0x80
            key = buffer[at:at + 4] if masked else b'\0\0\0\0'
            at += 4 if masked else 0
            if len(buffer) < at + length:
                break
            payload = bytes(b ^ key[i % 4] for i, b in enumerate(buffer[at:at + length]))
            self._record(b'\n[page] ' + payload + b'\n')
            buffer = buffer[at + length:]
        return buffer

    def capture(self):
        with self.lock:
            return self.seen

    def close(self):
        self.running = False
        self.server.close()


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

    def paired_phone(self, name=None):
        address = self.qr_address()
        phone = self.phone()
        phone.open(address)
        phone.wait_state('unpaired')
        self.assertEqual(phone.why(), 'Name this phone, then press Pair.')
        self.assertEqual(phone.driver.find_element(By.ID, 'pairName').get_attribute('value'), 'Chrome on Android')
        self.assertFalse(phone.driver.find_element(By.ID, 'pairCode').is_displayed())
        phone.pair(name=name)
        phone.wait_state('connected')
        return phone

    def assert_on_screen(self, driver, ids, height):
        for element_id in ids:
            element = driver.find_element(By.ID, element_id)
            self.assertTrue(element.is_displayed(), element_id)
            bottom = element.location['y'] + element.size['height']
            self.assertLessEqual(bottom, height, '%s ends at %d of %d' % (element_id, bottom, height))

    def test_thePageLoadsFromTheReceiverAlone(self):
        phone = self.phone()
        phone.open(self.page_address())
        phone.wait_state('unpaired')
        driver = phone.driver
        self.assertEqual(driver.title, 'Tolvane')
        buttons = driver.find_elements(By.CSS_SELECTOR, 'button.command')
        self.assertEqual([(b.get_attribute('textContent'), b.get_attribute('data-word')) for b in buttons], BUTTONS)
        # Every file came from the receiver, nothing from anywhere else.
        sources = driver.execute_script(
            "return performance.getEntriesByType('resource').map(e => e.name)"
            ".concat([performance.getEntriesByType('navigation')[0].name]);")
        self.assertTrue(any(source.endswith('/vendor/noble-hashes/hmac.js') for source in sources), sources)
        for source in sources:
            self.assertTrue(source.startswith(self.page_address()), source)
        # Unpaired, what to do comes first, whole on the screen, upright and sideways.
        self.assertIn('not paired', phone.why())
        self.assertIn('scan the QR code', driver.find_element(By.ID, 'pairingHow').text)
        form = ('pairingTitle', 'pairingWhy', 'pairCode', 'pairName', 'pairButton')
        self.assert_on_screen(driver, form, 844)
        self.assertFalse(buttons[0].is_displayed())
        self.assertRegex(driver.find_element(By.ID, 'clock').text, r'^\d\d:\d\d$')
        driver.find_element(By.ID, 'timerRun').click()
        wait_for(lambda: driver.find_element(By.ID, 'elapsed').text != '0:00', 'the talk timer to run', 5)
        driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride',
                               {'width': 844, 'height': 390, 'deviceScaleFactor': 3, 'mobile': True})
        wait_for(lambda: driver.execute_script('return innerWidth > innerHeight'), 'landscape')
        self.assert_on_screen(driver, form, 390)

    def test_theButtonsFitUprightAndSideways(self):
        driver = self.paired_phone().driver
        for width, height in ((390, 844), (844, 390)):
            driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride',
                                   {'width': width, 'height': height, 'deviceScaleFactor': 3, 'mobile': True})
            wait_for(lambda: driver.execute_script('return innerWidth == %d' % width), 'the new size')
            buttons = driver.find_elements(By.CSS_SELECTOR, 'button.command')
            # Touch-sized, Forward the largest, every one on the screen.
            sizes = [b.size['width'] * b.size['height'] for b in buttons]
            self.assertTrue(all(b.size['height'] >= 44 for b in buttons), sizes)
            self.assertEqual(max(sizes), sizes[0])
            self.assertTrue(all(size < sizes[0] for size in sizes[1:]))
            for button in buttons:
                self.assertLessEqual(button.location['y'] + button.size['height'], height + 1, button.accessible_name)
            # With neither a picture of the screen nor a note about it, no column stays empty beside them.
            shown = lambda element_id: driver.find_element(By.ID, element_id).is_displayed()
            wait_for(lambda: not shown('console') or shown('screenNote') or shown('picture'), 'the console settled')
            if not shown('console'):
                box = driver.execute_script(
                    "const r = document.getElementById('buttons').getBoundingClientRect(); return [r.left, r.right];")
                self.assertLessEqual(box[0], 12, 'the buttons begin at %d of %d' % (box[0], width))
                self.assertGreaterEqual(box[1], width - 12, 'the buttons end at %d of %d' % (box[1], width))

    def test_pairingThroughTheQrCodeAndEachButtonsAction(self):
        phone = self.paired_phone()
        driver = phone.driver
        # The secret is out of the address bar; the key is kept, no token.
        self.assertEqual(driver.execute_script('return location.hash'), '')
        device = json.loads(phone.device())
        self.assertRegex(device['id'], r'^[0-9a-f]{32}$')
        self.assertEqual(len(device['key']), 43)
        self.assertIsNone(driver.execute_script("return localStorage.getItem('tolvane-device-token')"))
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
        # Nothing secret in the log: not the key, not a secret in force or used.
        log = self.receiver.text()
        for address, _ in self.receiver.pairings():
            log = log.replace(address, '')
        self.assertNotIn(device['key'], log)
        for address, _ in self.receiver.pairings():
            self.assertNotIn(address.split('#')[1], log)
        # The phones file has the key, for its user alone.
        path = os.path.join(self.config, 'tolvane-receiver-phones.json')
        if not args.receiver.endswith('.exe'):  # on Windows the folder's own ACL keeps it the user's
            self.assertEqual(os.stat(path).st_mode & 0o077, 0)
        with open(path) as kept:
            self.assertEqual([phone['key'] for phone in json.load(kept)['phones']], [device['key']])

    def test_aWrongCodeSaysWhatHappens(self):
        wait_for(lambda: self.receiver.pairings(), 'a pairing to be printed')
        code = self.receiver.typing.split('#')[1]
        wrong = 'ABCD-EFGH' if code != 'ABCD-EFGH' else 'HGFE-DCBA'
        phone = self.phone()
        phone.open(self.page_address())
        phone.wait_state('unpaired')
        phone.pair(code=wrong)
        wait_for(lambda: 'not the one' in phone.why(), 'the wrong code to be told')
        self.assertEqual(phone.why(), 'That code is not the one the slideshow computer shows now, or it was used '
                                      'already. The code shown there still pairs: check it and type it again.')
        # And it is true: the code shown still pairs, once the wait that the page tells is over.
        phone.pair(code=code)
        wait_for(lambda: 'type the code again in 1 s' in phone.why(), 'the wait to be told')
        self.assertEqual(phone.why(), 'Too many wrong codes were tried just now: type the code again in 1 s, '
                                      'or scan the QR code, which always pairs.')

        def paired_after_the_wait():
            if phone.state() == 'unpaired' and 'type the code again' in phone.why():
                phone.pair(code=code)
            return phone.state() == 'connected'
        wait_for(paired_after_the_wait, 'the code to pair after the wait')
        wait_for(lambda: self.receiver.log_lines('paired the phone'), 'the pairing in the log')

    def test_nothingPressesWithoutAValidPairing(self):
        paired = self.paired_phone()
        device = paired.device()
        stale = self.receiver.pairings()[0][0]

        # No key: the page says how to pair; a press sent by hand does nothing.
        bare = self.phone()
        bare.open(self.page_address())
        bare.wait_state('unpaired')
        sent = bare.driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            const ws = new WebSocket('ws://' + location.host + '/ws');
            ws.onmessage = (e) => { if (JSON.parse(e.data).challenge)
                ws.send(JSON.stringify({press: 'command1', n: 1, mac: 'AAAA'})); else done(e.data); };
            setTimeout(() => done('nothing'), 5000);""")
        self.assertEqual(json.loads(sent), {'unpaired': 'not-paired'})

        # A key that is not the one paired.
        wrong = json.loads(device)
        wrong['key'] = ('B' if wrong['key'][0] != 'B' else 'C') + wrong['key'][1:]
        bare.driver.execute_script("localStorage.setItem('tolvane-device', arguments[0])", json.dumps(wrong))
        bare.driver.refresh()
        bare.wait_state('unpaired')
        self.assertIn('no longer paired', bare.why())
        self.assertIsNone(bare.device())

        # The secret that the first phone used.
        late = self.phone()
        late.open(stale)
        late.wait_state('unpaired')
        late.pair()
        wait_for(lambda: 'used already' in late.why(), 'the used secret to be told')
        self.assertTrue(late.why().startswith('That QR code was used already'), late.why())

        # A page elsewhere that the phone opens.
        class Foreign(http.server.BaseHTTPRequestHandler):
            web_port = self.receiver.web_port

            def do_GET(self):
                body = ("<!DOCTYPE html><title>elsewhere</title><script>"
                        "const ws = new WebSocket('ws://127.0.0.1:%d/ws');"
                        "ws.onopen = () => ws.send(JSON.stringify({press: 'command1'}));"
                        "ws.onerror = () => { document.title = 'refused'; };"
                        "</script>" % self.web_port).encode()
                self.send_response(200)
                self.send_header('Content-Type', 'text/html')
                self.send_header('Content-Length', str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            def log_message(self, *_):
                pass

        # Threads: a connection that Chromium opens ahead and leaves idle holds up no other.
        server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Foreign)
        server.daemon_threads = True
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

    def test_aReloadAndARestartKeepThePairing(self):
        phone = self.paired_phone()
        phone.driver.refresh()
        phone.wait_state('connected')
        phone.tap('Start')
        wait_for(lambda: press_lines(self.receiver), 'a press after the reload')
        port = self.receiver.web_port
        self.receiver.stop()
        phone.wait_state('offline')
        self.receiver = Receiver(self.config, web_port=port)
        phone.wait_state('connected')
        wait_for(lambda: self.receiver.log_lines('the phone "Chrome on Android" connected'), 'the phone back')
        phone.tap('Forward')
        wait_for(lambda: press_lines(self.receiver), 'a press after the restart')
        self.assertIn('command1 Forward: PgDown', press_lines(self.receiver)[0])

    def test_thePressesMadeAheadKeepToTheirCounterAndConnection(self):
        # The page makes its next presses while it waits: a word of the
        # pointer in between, or a new connection with a new challenge, must
        # leave none of them sent with a counter or a challenge gone by.
        listener = Listener(self.receiver.web_port)
        self.addCleanup(listener.close)
        secret = self.qr_address().split('#')[1]
        phone = self.phone()
        phone.open('http://127.0.0.1:%d/#%s' % (listener.port, secret))
        phone.wait_state('unpaired')
        phone.pair()
        phone.wait_state('connected')
        phone.tap('Forward')
        wait_for(lambda: len(press_lines(self.receiver)) == 1, 'the first press')
        phone.wait_prepared(3)
        # The pointer's word and the press in one task: the press made ahead is for the counter before.
        phone.driver.execute_script(
            "document.getElementById('pointerArea').dispatchEvent(new KeyboardEvent('keydown', {key: 'Escape'}));"
            "document.getElementById('Command2').click();")
        wait_for(lambda: len(press_lines(self.receiver)) == 2, 'the press after the pointer\'s word')
        before = self.receiver.text()
        port = self.receiver.web_port
        self.receiver.stop()
        phone.wait_state('offline')
        self.receiver = Receiver(self.config, web_port=port)
        phone.wait_state('connected')
        phone.wait_prepared(2)
        phone.tap('Start')
        phone.wait_prepared(3)
        phone.tap('Stop')
        wait_for(lambda: len(press_lines(self.receiver)) == 2, 'the presses on the new connection')
        self.assertEqual([line.split('  ')[2].split(':')[0] for line in press_lines(self.receiver)],
                         ['command3 Start', 'command4 Stop'])
        for log in (before, self.receiver.text()):
            self.assertNotIn('wrong MAC', log)
            self.assertNotIn('replayed or out of order', log)
        # What the page signed, connection by connection: each counter once, in order.
        signed = [json.loads(line[len(b'[page] '):]) for line in listener.capture().split(b'\n')
                  if line.startswith(b'[page] {"press"') or line.startswith(b'[page] {"console"')]
        self.assertEqual([(next(iter(m)), m.get('press', m.get('console')), m['n']) for m in signed], [
            ('console', 'visible', 1), ('press', 'command1', 2), ('console', 'lift', 3), ('press', 'command2', 4),
            ('console', 'visible', 1), ('press', 'command3', 2), ('press', 'command4', 3)])
        self.assertEqual(len({m['mac'] for m in signed}), len(signed))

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
        self.assertIn('no longer paired', phone.why())
        self.assertIsNone(phone.device())
        self.assertEqual(press_lines(self.receiver), [])

    def test_aPhonesFileThatIsAFifoHoldsNothingUp(self):
        if args.receiver.endswith('.exe'):
            self.skipTest('no FIFO for a Windows program')
        self.receiver.stop()
        path = os.path.join(self.config, 'tolvane-receiver-phones.json')
        os.mkfifo(path, 0o600)
        # It starts, says why no phone pairs, and the remote's door steers.
        self.receiver = Receiver(self.config)
        wait_for(lambda: self.receiver.log_lines('is not a regular file'), 'the phones file in the log')
        port = int(re.search(r'listening on port (\d+)', self.receiver.text()).group(1))
        with socket.create_connection(('127.0.0.1', port)) as remote:
            remote.sendall(b'command1')
            wait_for(lambda: press_lines(self.receiver), 'the remote\'s press')
        self.assertIn('command1 Forward: PgDown', press_lines(self.receiver)[0])

    def test_aPhonePairedBeforeDeviceKeysIsAskedOnce(self):
        phone = self.phone()
        phone.open(self.page_address())
        phone.wait_state('unpaired')
        phone.driver.execute_script("localStorage.setItem('tolvane-device-token', 'A'.repeat(43))")
        phone.driver.refresh()
        phone.wait_state('unpaired')
        self.assertIn('paired with an earlier version of Tolvane Receiver', phone.why())
        phone.driver.refresh()
        phone.wait_state('unpaired')
        self.assertIn('not paired', phone.why())

    def test_theCodeForTypingPairsWithTheNameGiven(self):
        wait_for(lambda: self.receiver.pairings(), 'a pairing to be printed')
        code = self.receiver.typing.split('#')[1]
        self.assertRegex(code, r'^[A-Z]{4}-[A-Z]{4}$')
        phone = self.phone()
        phone.open(self.page_address())
        phone.wait_state('unpaired')
        phone.pair(name='Ana\u2019s phone', code=code.lower().replace('-', ' '))
        phone.wait_state('connected')
        phone.tap('Stop')
        wait_for(lambda: press_lines(self.receiver), 'the press')
        self.assertIn('"Ana\u2019s phone"  command4 Stop: Esc', press_lines(self.receiver)[0])
        with open(os.path.join(self.config, 'tolvane-receiver-phones.json'), encoding='utf-8') as kept:
            phone_kept = json.load(kept)['phones'][0]
        self.assertEqual(phone_kept['name'], 'Ana\u2019s phone')
        self.assertTrue(phone_kept['paired'] and phone_kept['lastUsed'])

    def test_twoPhonesAtOnce(self):
        first = self.paired_phone(name='First')
        # The new secret is printed only once a page that is not paired opens.
        self.assertEqual(len(self.receiver.pairings()), 1)
        bare = self.phone()
        bare.open(self.page_address())
        bare.wait_state('unpaired')
        wait_for(lambda: len(self.receiver.pairings()) == 2, 'the pairing printed again')
        bare.driver.refresh()
        bare.wait_state('unpaired')
        second = self.paired_phone(name='Second')
        first.tap('Forward')
        second.tap('Back')
        first.tap('Start')
        wait_for(lambda: len(press_lines(self.receiver)) == 3, 'three presses')
        lines = press_lines(self.receiver)
        self.assertEqual([line.split('  ')[2].split(':')[0] for line in lines],
                         ['command1 Forward', 'command2 Back', 'command3 Start'])
        self.assertEqual([re.search(r'"([^"]+)"', line).group(1) for line in lines], ['First', 'Second', 'First'])
        # The page opened again before the second pairing asked with no new
        # secret, and nobody asked since: nothing more was printed.
        self.assertEqual(len(self.receiver.pairings()), 2)
        bare.driver.refresh()
        bare.wait_state('unpaired')
        wait_for(lambda: len(self.receiver.pairings()) == 3, 'the new secret printed when asked')

    def test_theCryptographyGivesThePublishedValues(self):
        phone = self.phone()
        phone.open(self.page_address())
        phone.wait_state('unpaired')
        result = phone.driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            import('/pairingCrypto.js').then((c) => {
              const hex = (b) => Array.from(b, (x) => x.toString(16).padStart(2, '0')).join('');
              const fill = (n, v) => new Uint8Array(n).fill(v);
              const seq = (n, from) => Uint8Array.from({length: n}, (_, i) => from + i);
              const text = (t) => new TextEncoder().encode(t);
              const out = {};
              out.hmac1 = hex(c.hmacSha256(fill(20, 0x0b), text('Hi There')));
              out.hmac2 = hex(c.hmacSha256(text('Jefe'), text('what do ya want for nothing?')));
              out.hmac3 = hex(c.hmacSha256(fill(20, 0xaa), fill(50, 0xdd)));
              out.hmac4 = hex(c.hmacSha256(seq(25, 1), fill(50, 0xcd)));
              out.hmac6 = hex(c.hmacSha256(fill(131, 0xaa), text('Test Using Larger Than Block-Size Key - Hash Key First')));
              out.hmac7 = hex(c.hmacSha256(fill(131, 0xaa), text('This is a test using a larger than block-size key '
                + 'and a larger than block-size data. The key needs to be hashed before being used by the HMAC algorithm.')));
              out.hkdf1 = hex(c.hkdfSha256(fill(22, 0x0b), seq(13, 0), seq(10, 0xf0), 42));
              out.hkdf2 = hex(c.hkdfSha256(seq(80, 0), seq(80, 0x60), seq(80, 0xb0), 82));
              out.hkdf3 = hex(c.hkdfSha256(fill(22, 0x0b), new Uint8Array(0), new Uint8Array(0), 42));
              const challenge = fill(32, 1), nonce = fill(32, 2), secret = c.secretBytes('kxmt-rwpa');
              const key = c.deviceKey(secret, challenge, nonce);
              out.proof = hex(c.pairProof(secret, challenge, nonce));
              out.key = hex(key);
              out.hello = hex(c.helloMac(key, challenge));
              out.press = hex(c.pressMac(key, challenge, 7, 'command1'));
              done(out);
            }, (e) => done({error: String(e)}));""")
        # RFC 4231 and RFC 5869, and the receiver's own figures (tst_webRemote).
        self.assertEqual(result, {
            'hmac1': 'b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7',
            'hmac2': '5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843',
            'hmac3': '773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe',
            'hmac4': '82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b',
            'hmac6': '60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54',
            'hmac7': '9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2',
            'hkdf1': '3cb25f25faacd57a90434f64d0362f2a2d2d0a90cf1a5a4c5db02d56ecc4c5bf34007208d5b887185865',
            'hkdf2': 'b11e398dc80327a1c8e7f78c596a49344f012eda2d4efad8a050cc4c19afa97c59045a99cac7827271cb41c65e'
                     '590e09da3275600c2f09b8367793a9aca3db71cc30c58179ec3e87c14c01d5c1f3434f1d87',
            'hkdf3': '8da4e775a563c18f715f802a063c5a31b8a11f5c5ee1879ec3454e5f3c738d2d9d201395faa4b61a96c8',
            'proof': '8722e0b48878b167c71f849fe64c46f4975eb9d5cf57f0d108340e407b412e36',
            'key': 'a55350c02dced5c788cde46517e28264ee695977ea63fecedab4534e315d8537',
            'hello': 'f5d6816ac977e418729f341351667edda7b06ce3729ef78f60adb2fd7fa25483',
            'press': '935ba18e2e7dee5c7183c5b51632747f10f6f7d37d986105d0d74676485c9a87',
        })

    def test_aListenerSeesNoSecretCodeOrKey(self):
        listener = Listener(self.receiver.web_port)
        self.addCleanup(listener.close)
        via = 'http://127.0.0.1:%d/' % listener.port
        # By the QR code, every button, a reload.
        address = self.qr_address()
        secret = address.split('#')[1]
        qr = self.phone()
        qr.open(via + '#' + secret)
        qr.wait_state('unpaired')
        qr.pair()
        qr.wait_state('connected')
        for caption, _ in BUTTONS:
            qr.tap(caption)
        wait_for(lambda: len(press_lines(self.receiver)) == len(BUTTONS), 'every press')
        qr.driver.refresh()
        qr.wait_state('connected')
        # By the typed code.
        bare = self.phone()
        bare.open(via)
        bare.wait_state('unpaired')
        wait_for(lambda: len(self.receiver.pairings()) == 2, 'the pairing printed again')
        code = self.receiver.typing.split('#')[1]
        bare.pair(code=code)
        bare.wait_state('connected')
        bare.tap('Forward')
        wait_for(lambda: len(press_lines(self.receiver)) == len(BUTTONS) + 1, 'the typed phone\'s press')
        capture = listener.capture()
        # What it saw is the real exchange, unmasked ...
        self.assertIn(b'"press":"command12"', capture)
        self.assertIn(b'"challenge":"', capture)
        self.assertIn(b'"pair":{"nonce":"', capture)
        self.assertIn(b'"hello":{"id":"', capture)
        # ... and holds neither secret, nor code, nor either key, in any spelling.
        keys = [json.loads(phone.device())['key'] for phone in (qr, bare)]
        spellings = [secret, code, code.replace('-', ''), code.lower(), code.replace('-', '').lower()]
        for key in keys:
            raw = base64.urlsafe_b64decode(key + '=')
            spellings += [key, base64.b64encode(raw).decode(), raw.hex()]
            self.assertNotIn(raw, capture)
        for spelling in spellings:
            self.assertNotIn(spelling.encode(), capture, spelling)


class UnderXvfbTest(unittest.TestCase):
    """A tap on Forward becomes Page Down at a focused window."""

    def setUp(self):
        if not args.watcher or not shutil.which('Xvfb'):
            self.skipTest('no Xvfb or no key watcher')
        self.folder = tempfile.mkdtemp(prefix='tolvane-browser-x-')
        self.xvfb = subprocess.Popen(['Xvfb', '-displayfd', '1', '-nolisten', 'tcp', '-screen', '0', '640x480x24'],
                                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.display = ':' + self.xvfb.stdout.readline().strip()
        self.watcher = None
        self.receiver = None
        self.phone = None
        self.lines = []

    def start(self, slide=False):
        """The watcher in front (a slide that paints a colour too), then the receiver."""
        self.watcher = subprocess.Popen([args.watcher, self.display] + (['--slide'] if slide else []),
                                        stdout=subprocess.PIPE, text=True)
        threading.Thread(target=self._read, daemon=True).start()
        wait_for(lambda: 'ready' in self.lines, 'the test window in front')
        self.receiver = Receiver(self.folder, display=self.display, dry_run=False, screen=slide)

    def _read(self):
        for line in self.watcher.stdout:
            self.lines.append(line.strip())

    def keys(self):
        return [line for line in self.lines if line != 'ready' and not line.startswith('colour ')]

    def tearDown(self):
        if self.phone:
            self.phone.quit()
        if self.receiver:
            self.receiver.stop()
        for process in (self.watcher, self.xvfb):
            if process:
                process.terminate()
                process.wait(10)
                process.stdout.close()
        shutil.rmtree(self.folder, ignore_errors=True)

    def paired_phone(self):
        printed, code = wait_for(lambda: self.receiver.pairings(), 'a pairing')[0]
        self.phone = Phone(self.folder)
        self.phone.open(read_qr_code(code, self.folder))
        self.phone.wait_state('unpaired')
        self.phone.pair()
        self.phone.wait_state('connected')
        return self.phone

    def test_aTapOnForwardIsPageDown(self):
        self.start()
        self.paired_phone().tap('Forward')
        wait_for(self.keys, 'a key at the test window')
        self.assertEqual(self.keys(), ['Next'])

    def test_aTapOnForwardBringsThePictureOfTheNewSlide(self):
        # On Linux, the presenter's console tests show it under a window manager.
        if not args.receiver.endswith('.exe'):
            self.skipTest('the Win32 slide is Windows\' own')
        self.start(slide=True)
        wait_for(lambda: 'colour #1e50c8' in self.lines, 'the slide painted')
        phone = self.paired_phone()
        wait_for(lambda: shows_colour(phone.driver, '#1e50c8'), 'the slide on the phone')
        phone.tap('Forward')
        wait_for(lambda: 'colour #28b428' in self.lines, 'the next slide painted')
        wait_for(lambda: shows_colour(phone.driver, '#28b428'), 'the next slide on the phone')
        self.assertEqual(self.keys(), ['Next'])


def case_names():
    loader = unittest.TestLoader()
    return [name.split('.', 1)[1] for suite in loader.loadTestsFromModule(sys.modules[__name__])
            for test in suite for name in [test.id()]]


def main():
    global args
    parser = argparse.ArgumentParser()
    parser.add_argument('--receiver')
    parser.add_argument('--watcher')
    parser.add_argument('--list', action='store_true', help='print the cases, one a line, and end')
    args, rest = parser.parse_known_args()
    if args.list:
        print('\n'.join(case_names()))
        return 0
    if not args.receiver:
        parser.error('--receiver PATH is needed')
    if webdriver is None:
        print('SKIP: no Selenium (install python3-selenium)')
        return SKIP
    for program in ('chromium', 'chromedriver', 'zbarimg'):
        if not shutil.which(program):
            print('SKIP: no %s (the setup script installs it)' % program)
            return SKIP
    with own_home():
        result = unittest.main(argv=[sys.argv[0]] + rest, exit=False, verbosity=2).result
    if result.testsRun and len(result.skipped) == result.testsRun:
        return SKIP
    return 0 if result.wasSuccessful() else 1


if __name__ == '__main__':
    sys.exit(main())
