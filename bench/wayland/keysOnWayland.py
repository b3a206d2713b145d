#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Tolvane developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# A word's way to its key on each route, measured from outside the programs,
# in one run: the real tolvane-receiver gets one TCP word ("command2", Back)
# at a time and makes its key
#   - through XTEST on an Xvfb of the benchmark's own (the baseline), seen by
#     bench_keyClock;
#   - through the virtual keyboard on a headless sway, and
#   - through the RemoteDesktop portal on a headless KWin, and on a headless
#     mutter (GNOME), whose question is answered through AT-SPI,
# each seen by the tests' native Wayland window (waylandKeyLog). Each desktop
# has its own D-Bus session, runtime folder and home; nothing of this
# computer's own session is used. The time is from the word's send to the
# window's line for its key, read the same way on every route.
#
#   keysOnWayland.py --receiver PATH --keylog PATH --keyclock PATH --answer PATH [--rounds N]
import argparse
import os
import pwd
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
    """A program's output, read by a thread of its own as it comes, each
    line with the moment it was read."""

    def __init__(self, process):
        self.lines = []
        self.cond = threading.Condition()
        threading.Thread(target=self._read, args=(process,), daemon=True).start()

    def _read(self, process):
        for line in process.stdout:
            now = time.perf_counter()
            with self.cond:
                self.lines.append((line.rstrip('\n'), now))
                self.cond.notify_all()

    def await_match(self, pattern, start=0, timeout=30):
        with self.cond:
            found = []

            def seen():
                for index in range(start, len(self.lines)):
                    if re.search(pattern, self.lines[index][0]):
                        found.append(index)
                        return True
                return False

            if not self.cond.wait_for(seen, timeout):
                raise RuntimeError('timed out waiting for ' + pattern)
            return found[0], self.lines[found[0]]

    def count(self):
        with self.cond:
            return len(self.lines)


class Desktop:
    """Everything one route needs, started in a folder of its own and
    stopped by pid."""

    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix='tolvane-wlbench-')
        os.chmod(self.folder, 0o755)
        self.run_dir = os.path.join(self.folder, 'run')
        self.home = os.path.join(self.folder, 'home')
        os.makedirs(self.run_dir, mode=0o700)
        os.makedirs(os.path.join(self.home, '.config'))
        self.processes = []
        self.env = {'PATH': os.environ.get('PATH', '/usr/bin:/bin'), 'HOME': self.home,
                    'XDG_RUNTIME_DIR': self.run_dir, 'XDG_CONFIG_HOME': os.path.join(self.home, '.config'),
                    'LANG': 'C.UTF-8'}

    def start(self, args, env, log, **kwargs):
        out = open(os.path.join(self.folder, log), 'w')
        process = subprocess.Popen(args, env=env, stdout=out, stderr=subprocess.STDOUT, cwd=self.folder, **kwargs)
        self.processes.append(process)
        return process

    def start_bus(self):
        # A session bus that starts nothing by itself: every program on it
        # is one started here, and ended by pid.
        config = os.path.join(self.folder, 'bus.conf')
        path = os.path.join(self.folder, 'bus')
        with open(config, 'w') as out:
            out.write('<busconfig><type>session</type><listen>unix:path=%s</listen><auth>EXTERNAL</auth>'
                      '<policy context="default"><allow send_destination="*" eavesdrop="true"/>'
                      '<allow eavesdrop="true"/><allow own="*"/></policy></busconfig>\n' % path)
        self.start(['dbus-daemon', '--config-file=' + config, '--nofork'], self.env, 'bus.log')
        wait_for(lambda: os.path.exists(path), 'the session bus')
        self.env['DBUS_SESSION_BUS_ADDRESS'] = 'unix:path=' + path

    def stop(self):
        # Asked to end first, so that the accessibility bus's launcher ends
        # the bus it started.
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(3)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        shutil.rmtree(self.folder, ignore_errors=True)


def wait_for(condition, what, timeout=30):
    deadline = time.monotonic() + timeout
    while not condition():
        if time.monotonic() > deadline:
            raise RuntimeError('timed out waiting for ' + what)
        time.sleep(0.02)


def start_x11(desktop, keyclock):
    read_end, write_end = os.pipe()
    desktop.start(['Xvfb', '-displayfd', str(write_end), '-nolisten', 'tcp'], desktop.env, 'xvfb.log',
                  pass_fds=(write_end,))
    os.close(write_end)
    number = b''
    while not number.endswith(b'\n'):
        chunk = os.read(read_end, 16)
        if not chunk:
            raise RuntimeError('Xvfb did not start')
        number += chunk
    os.close(read_end)
    env = dict(desktop.env, DISPLAY=':' + number.decode().strip())
    window = subprocess.Popen([keyclock, env['DISPLAY']], env=env, stdout=subprocess.PIPE, text=True)
    desktop.processes.append(window)
    lines = Lines(window)
    lines.await_match('^ready')
    return env, lines, r'^Prior '


def start_sway(desktop, keylog):
    desktop.start_bus()
    config = os.path.join(desktop.folder, 'sway.config')
    with open(config, 'w') as out:
        out.write('xwayland disable\noutput HEADLESS-1 resolution 1024x768\n')
    env = dict(desktop.env, WLR_BACKENDS='headless', WLR_LIBINPUT_NO_DEVICES='1', WLR_RENDERER='pixman')
    args = ['sway', '-c', config]
    if os.geteuid() == 0:
        nobody = pwd.getpwnam('nobody')
        for path in (desktop.run_dir, desktop.home, os.path.join(desktop.home, '.config')):
            os.chown(path, nobody.pw_uid, nobody.pw_gid)
        args = ['setpriv', '--reuid=%d' % nobody.pw_uid, '--regid=%d' % nobody.pw_gid, '--clear-groups'] + args
    desktop.start(args, env, 'sway.log')
    wait_for(lambda: any(name.startswith('sway-ipc.') for name in os.listdir(desktop.run_dir)), 'sway')
    names = os.listdir(desktop.run_dir)
    display = next(name for name in names if name.startswith('wayland-') and not name.endswith('.lock'))
    ipc = next(name for name in names if name.startswith('sway-ipc.'))
    return start_key_log(desktop, keylog, dict(desktop.env, WAYLAND_DISPLAY=display,
                                                SWAYSOCK=os.path.join(desktop.run_dir, ipc)))


def start_kde(desktop, keylog):
    desktop.start_bus()
    kwin = os.path.join(desktop.folder, 'bin', 'kwin_wayland')
    os.makedirs(os.path.dirname(kwin))
    # A plain copy, without the file capability a container may refuse.
    shutil.copy(shutil.which('kwin_wayland'), kwin)
    desktop.start([kwin, '--virtual', '--socket', 'wayland-tolvane', '--no-lockscreen', '--width', '1024',
                   '--height', '768'], dict(desktop.env, KWIN_COMPOSE='Q', XDG_CURRENT_DESKTOP='KDE'), 'kwin.log')
    wait_for(lambda: os.path.exists(os.path.join(desktop.run_dir, 'wayland-tolvane')), 'kwin_wayland')
    env = dict(desktop.env, WAYLAND_DISPLAY='wayland-tolvane', XDG_CURRENT_DESKTOP='KDE', XDG_SESSION_TYPE='wayland')
    backend = next(path for path in ['/usr/libexec/xdg-desktop-portal-kde'] +
                   ['/usr/lib/%s/libexec/xdg-desktop-portal-kde' % name for name in os.listdir('/usr/lib')]
                   if os.path.exists(path))
    desktop.start([backend], dict(env, QT_QPA_PLATFORM='wayland'), 'portal-kde.log')
    await_bus_name(env, 'org.freedesktop.impl.portal.desktop.kde')
    desktop.start(['/usr/libexec/xdg-desktop-portal'], dict(env, XDG_DESKTOP_PORTAL_DIR=portals_only(desktop, 'kde')),
                  'portal.log')
    await_bus_name(env, 'org.freedesktop.portal.Desktop')
    return start_key_log(desktop, keylog, env)


def portals_only(desktop, backend):
    # Else the portal starts every backend installed to look for more.
    folder = os.path.join(desktop.folder, 'portals')
    os.makedirs(folder, exist_ok=True)
    shutil.copy('/usr/share/xdg-desktop-portal/portals/%s.portal' % backend, folder)
    return folder


def start_gnome(desktop, keylog):
    desktop.start_bus()
    env = dict(desktop.env, XDG_CURRENT_DESKTOP='GNOME', XDG_SESSION_TYPE='wayland')
    desktop.start(['/usr/libexec/at-spi-bus-launcher', '--launch-immediately'], env, 'at-spi.log')
    await_bus_name(env, 'org.a11y.Bus')
    desktop.start(['mutter', '--headless', '--wayland', '--no-x11', '--virtual-monitor', '1024x768',
                   '--wayland-display', 'wayland-tolvane'], env, 'mutter.log')
    wait_for(lambda: os.path.exists(os.path.join(desktop.run_dir, 'wayland-tolvane')), 'mutter')
    env['WAYLAND_DISPLAY'] = 'wayland-tolvane'
    desktop.start(['/usr/libexec/xdg-desktop-portal-gnome'], dict(env, GDK_BACKEND='wayland'), 'portal-gnome.log')
    await_bus_name(env, 'org.freedesktop.impl.portal.desktop.gnome')
    desktop.start(['/usr/libexec/xdg-desktop-portal'], dict(env, XDG_DESKTOP_PORTAL_DIR=portals_only(desktop, 'gnome')),
                  'portal.log')
    await_bus_name(env, 'org.freedesktop.portal.Desktop')
    return start_key_log(desktop, keylog, env)


def await_bus_name(env, name):
    def owned():
        answer = subprocess.run(['dbus-send', '--session', '--print-reply', '--dest=org.freedesktop.DBus',
                                 '/org/freedesktop/DBus', 'org.freedesktop.DBus.NameHasOwner', 'string:' + name],
                                env=env, capture_output=True, text=True)
        return 'boolean true' in answer.stdout
    wait_for(owned, name)


def start_key_log(desktop, keylog, env):
    window = subprocess.Popen([keylog, 'tolvane-key-log'], env=env, stdout=subprocess.PIPE, text=True)
    desktop.processes.append(window)
    lines = Lines(window)
    lines.await_match('activated')
    return env, lines, r'^key Prior$'


def measure(receiver, route, env, lines, pattern, rounds, answer=None):
    config = tempfile.mkdtemp(prefix='tolvane-wlbench-config-')
    run_env = dict(env, XDG_CONFIG_HOME=config)
    answerer = None
    if answer:
        # GNOME asks at the session's start, before the receiver listens.
        answerer = subprocess.Popen(['/usr/bin/python3', answer, 'allow', '60'], env=env, stdout=subprocess.DEVNULL)
    process = subprocess.Popen([receiver, '--no-window', '--no-web', '--listen', '127.0.0.1:0', '--max-rate', '0',
                                '--key-maker', route], env=run_env, stdout=subprocess.PIPE, text=True)
    try:
        said = Lines(process)
        port = int(said.await_match(r'listening on port (\d+)')[1][0].split('port ')[1].split()[0])
        remote = socket.create_connection(('127.0.0.1', port))
        remote.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        said.await_match(r'  connected')
        times = []
        for round_number in range(rounds + 5):
            start = lines.count()
            sent = time.perf_counter()
            remote.sendall(b'command2')
            _, (_, seen) = lines.await_match(pattern, start, timeout=10)
            # The first few warm the caches up and are not counted.
            if round_number >= 5:
                times.append((seen - sent) * 1000)
        remote.close()
        return times
    finally:
        for started in (process, answerer):
            if started and started.poll() is None:
                started.kill()
                started.wait()
        shutil.rmtree(config, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--receiver', required=True)
    parser.add_argument('--keylog', required=True)
    parser.add_argument('--keyclock', required=True)
    parser.add_argument('--answer', required=True, help="tests/wayland/answerGnomeDialog.py")
    parser.add_argument('--rounds', type=int, default=200)
    options = parser.parse_args()

    routes = [('XTEST on Xvfb (baseline)', 'xtest', lambda d: start_x11(d, options.keyclock), None),
              ('virtual keyboard on sway', 'virtual-keyboard', lambda d: start_sway(d, options.keylog), None),
              ('RemoteDesktop portal on KWin', 'portal', lambda d: start_kde(d, options.keylog), None),
              ('RemoteDesktop portal on mutter (GNOME)', 'portal', lambda d: start_gnome(d, options.keylog),
               options.answer)]
    results = []
    for name, route, start, answer in routes:
        desktop = Desktop()
        try:
            env, lines, pattern = start(desktop)
            times = measure(options.receiver, route, env, lines, pattern, options.rounds, answer)
            results.append((name, statistics.median(times), sorted(times)[int(len(times) * 0.9)]))
        except (RuntimeError, OSError, StopIteration) as error:
            print('%s: not measured (%s)' % (name, error), file=sys.stderr)
        finally:
            desktop.stop()
    baseline = results[0][1] if results and results[0][0].startswith('XTEST') else None
    print('| route | median ms, word to key | 90th percentile ms | x XTEST |')
    print('|---|---|---|---|')
    for name, median, p90 in results:
        ratio = '%.1f' % (median / baseline) if baseline else '-'
        print('| %s | %.2f | %.2f | %s |' % (name, median, p90, ratio))


if __name__ == '__main__':
    main()
