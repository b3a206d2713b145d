#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Tolvane developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Passes the receiver's output through, with each QR code that Windows'
# console gets in plain ASCII (two "#" a light module, two blanks a dark
# one, a line a row) written in half blocks (a character two rows), as the
# Linux receiver prints it and the browser test reads it, and the text in
# UTF-8, as the test reads it: the receiver writes Windows' ANSI code page
# (1252 on Wine here). Nothing else is changed; every line goes on at once.
import re
import sys

ROW = re.compile(r'^(?:##|  ){21,}$')


def blocks(rows):
    out = []
    for top in range(0, len(rows), 2):
        upper = rows[top]
        lower = rows[top + 1] if top + 1 < len(rows) else ' ' * len(upper)
        line = ''
        for x in range(0, len(upper), 2):
            u, d = upper[x] == '#', lower[x] == '#'
            line += '\u2588' if u and d else '\u2580' if u else '\u2584' if d else ' '
        out.append(line)
    return out


def main():
    out = open(sys.stdout.fileno(), 'w', encoding='utf-8', newline='\n', buffering=1)
    rows = []
    for raw in open(sys.stdin.fileno(), 'r', encoding='cp1252', errors='replace', newline=None):
        line = raw.rstrip('\n')
        if ROW.match(line) and (not rows or len(line) == len(rows[0])):
            rows.append(line)
            # A code is square: it ends when it has as many rows as modules.
            if len(rows) == len(line) // 2:
                out.write('\n'.join(blocks(rows)) + '\n')
                rows = []
            continue
        if rows:
            out.write('\n'.join(blocks(rows)) + '\n')
            rows = []
        out.write(line + '\n')
    if rows:
        out.write('\n'.join(blocks(rows)) + '\n')


if __name__ == '__main__':
    main()
