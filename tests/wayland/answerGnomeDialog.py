#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 The Tolvane developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Answers GNOME's "Remote desktop" question as a person would, through
# AT-SPI on the session bus it is given: "allow" ticks "Allow remote
# interaction" and presses Share, "refuse" presses Cancel. Prints "answered"
# once it has; waits for the dialog up to its timeout (exit status 1).
#
#   answerGnomeDialog.py allow|refuse [SECONDS]
import sys
import time

import pyatspi


def find(node, role, name):
    try:
        if node.getRoleName() == role and name in (node.name or ''):
            return node
        for child in node:
            found = find(child, role, name)
            if found is not None:
                return found
    except Exception:
        # A window that closes while it is read: look again next time.
        pass
    return None


def act(node, action='click'):
    # A dialog is shown before all its controls are: one not there yet, or
    # an action not taken, is tried again on the next look.
    if node is None:
        return False
    actions = node.queryAction()
    for index in range(actions.nActions):
        if actions.getName(index) in (action, 'press', 'activate', 'toggle'):
            return bool(actions.doAction(index))
    return False


def dialog():
    for application in pyatspi.Registry.getDesktop(0):
        if application is not None and application.name == 'xdg-desktop-portal-gnome':
            frame = find(application, 'frame', 'Remote desktop')
            if frame is not None:
                return frame
    return None


def answerOnce(answer):
    frame = dialog()
    if frame is None:
        return False
    if answer == 'refuse':
        return act(find(frame, 'push button', 'Cancel'))
    # Share is pressed only once a look has seen the box ticked: pressed
    # before the box is built, or before its tick has taken, it shares the
    # screen without the keyboard.
    box = find(frame, 'check box', 'Allow remote interaction')
    if box is None:
        return False
    if not box.getState().contains(pyatspi.STATE_CHECKED):
        act(box)
        return False
    share = find(frame, 'push button', 'Share')
    return share is not None and share.getState().contains(pyatspi.STATE_SENSITIVE) and act(share)


def main():
    answer = sys.argv[1]
    deadline = time.monotonic() + (float(sys.argv[2]) if len(sys.argv) > 2 else 30)
    while time.monotonic() < deadline:
        try:
            done = answerOnce(answer)
        except Exception as error:
            # The accessibility registry still starting, or the dialog being
            # built or closed while it is read: look again.
            print('looking again:', error, file=sys.stderr, flush=True)
            done = False
        if done:
            print('answered', flush=True)
            return 0
        time.sleep(0.1)
    print('no Remote desktop dialog came', file=sys.stderr)
    return 1


if __name__ == '__main__':
    sys.exit(main())
