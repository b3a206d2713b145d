#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Tolvane developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Takes the README's screenshots of the browser remote: its page, paired,
# at a phone's size in portrait and in landscape, light and dark, from a
# receiver of its own on loopback (dry run, a settings folder of its own).
#
#   tools/browser-remote-screenshots.py path/to/tolvane-receiver [output folder]
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By


def main():
    receiver = sys.argv[1]
    out = sys.argv[2] if len(sys.argv) > 2 else os.path.join(os.path.dirname(__file__), '..', 'docs', 'screenshots')
    # Chromium writes its crash reports and caches under the home whatever
    # its profile folder: give it, and everything started from here, a home
    # of this run's own.
    home = tempfile.mkdtemp(prefix='tolvane-home-')
    for name, sub in (('HOME', ''), ('XDG_CONFIG_HOME', 'config'), ('XDG_CACHE_HOME', 'cache'),
                      ('XDG_DATA_HOME', 'data')):
        os.environ[name] = os.path.join(home, sub) if sub else home
    folder = tempfile.mkdtemp(prefix='tolvane-shots-')
    env = {k: v for k, v in os.environ.items() if k not in ('DISPLAY', 'WAYLAND_DISPLAY')}
    env['XDG_CONFIG_HOME'] = folder
    process = subprocess.Popen([receiver, '--no-window', '--dry-run', '--listen', '127.0.0.1:0', '--web', '127.0.0.1:0', '--pair'],
                               env=env, stdout=subprocess.PIPE, text=True)
    text = ''
    while 'Browser remote on port' not in text:
        text += process.stdout.readline()
    address = re.search(r'open on it\n  (\S+)', text).group(1)
    options = webdriver.ChromeOptions()
    options.binary_location = shutil.which('chromium')
    for flag in ('--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--hide-scrollbars',
                 '--disable-background-networking', '--disable-component-update', '--disable-sync',
                 '--no-proxy-server', '--user-data-dir=' + os.path.join(folder, 'profile')):
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument('--no-sandbox')
    options.add_experimental_option('mobileEmulation', {
        'deviceMetrics': {'width': 390, 'height': 844, 'pixelRatio': 2.0, 'touch': True}})
    driver = webdriver.Chrome(service=Service(shutil.which('chromedriver')), options=options)
    try:
        driver.get(address.split('#')[0])
        while driver.execute_script("return document.getElementById('state').dataset.state") != 'unpaired':
            time.sleep(0.05)
        for name, width, height in (('portrait', 390, 844), ('landscape', 844, 390)):
            driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride',
                                   {'width': width, 'height': height, 'deviceScaleFactor': 2, 'mobile': True})
            time.sleep(0.3)
            driver.save_screenshot(os.path.join(out, 'browser-remote-unpaired-%s.png' % name))
        # Another page first: only the address's # part differs, which loads nothing.
        driver.get('about:blank')
        driver.get(address)
        while not driver.find_element(By.ID, 'pairButton').is_displayed():
            time.sleep(0.05)
        driver.find_element(By.ID, 'pairButton').click()
        while driver.execute_script("return document.getElementById('state').dataset.state") != 'connected':
            time.sleep(0.05)
        for scheme in ('light', 'dark'):
            driver.execute_cdp_cmd('Emulation.setEmulatedMedia',
                                   {'features': [{'name': 'prefers-color-scheme', 'value': scheme}]})
            for name, width, height in (('portrait', 390, 844), ('landscape', 844, 390)):
                driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride',
                                       {'width': width, 'height': height, 'deviceScaleFactor': 2, 'mobile': True})
                time.sleep(0.3)
                driver.save_screenshot(os.path.join(out, 'browser-remote-%s-%s.png' % (name, scheme)))
    finally:
        driver.quit()
        process.terminate()
        process.wait(10)
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == '__main__':
    main()
