#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Tolvane developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes a PNG as an XPM C array, colours as #RRGGBB and None only.

A pixel at least half opaque is drawn in its colour, any other is None:
XPM holds no partial transparency.

    tools/png-to-xpm.py icon.png tolvane16_xpm "comment" > icon.xpm
"""
import re
import string
import subprocess
import sys

# Characters that need no escaping inside a C string.
SYMBOLS = "".join(c for c in string.ascii_letters + string.digits + ".,:;-+*=#$%&@!~^<>()[]{}|/_ " if c != " ")


def pixels(path):
    text = subprocess.run(["convert", path, "txt:-"], check=True, capture_output=True, text=True).stdout
    header, *lines = text.splitlines()
    width, height = (int(v) for v in re.match(r"# ImageMagick pixel enumeration: (\d+),(\d+),", header).groups())
    grid = [[None] * width for _ in range(height)]
    for line in lines:
        m = re.match(r"(\d+),(\d+): .*?#([0-9A-Fa-f]{6})([0-9A-Fa-f]{2})?", line)
        x, y, rgb, alpha = int(m[1]), int(m[2]), m[3].upper(), m[4]
        grid[y][x] = None if alpha is not None and int(alpha, 16) < 128 else "#" + rgb
    return width, height, grid


def codes(count):
    per_pixel = 1
    while len(SYMBOLS) ** per_pixel < count:
        per_pixel += 1
    for n in range(count):
        code = ""
        for _ in range(per_pixel):
            code = SYMBOLS[n % len(SYMBOLS)] + code
            n //= len(SYMBOLS)
        yield code


def main():
    path, name, comment = sys.argv[1], sys.argv[2], sys.argv[3]
    width, height, grid = pixels(path)
    colours = sorted({c for row in grid for c in row if c}, key=str)
    if any(c is None for row in grid for c in row):
        colours = [None] + colours
    code = dict(zip(colours, codes(len(colours))))
    per_pixel = len(next(iter(code.values())))
    print("/* XPM */")
    # Split, so that reuse does not read these as this script's own lines.
    print("/* SPDX-FileCopyrightText" ": 2026 The Tolvane developers */")
    print("/* SPDX-License-Identifier" ": GPL-3.0-or-later */")
    print("/* %s */" % comment)
    print("static const char *%s[] = {" % name)
    lines = ['"%d %d %d %d"' % (width, height, len(colours), per_pixel)]
    lines += ['"%s c %s"' % (code[c], c or "None") for c in colours]
    lines += ['"%s"' % "".join(code[c] for c in row) for row in grid]
    print(",\n".join(lines))
    print("};")


if __name__ == "__main__":
    main()
