#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Tolvane developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Doubles a one-character-per-pixel XPM with Scale2x.

Scale2x keeps every pixel's colour from the picture's own palette and only
rounds off staircases, so the 2x picture looks like the 1x one drawn finer,
not blurred and not blocky.

    tools/scale2x-xpm.py resources/riverTrees.xpm riverTrees2x_xpm > resources/riverTrees@2x.xpm
"""
import re
import sys


def read_xpm(path):
    strings = re.findall(r'"([^"]*)"', open(path, encoding="ascii").read())
    width, height, colours, chars = (int(v) for v in strings[0].split()[:4])
    if chars != 1:
        sys.exit("only one character per pixel is handled")
    palette = strings[1 : 1 + colours]
    rows = strings[1 + colours : 1 + colours + height]
    if any(len(row) != width for row in rows):
        sys.exit("a pixel row has the wrong length")
    return palette, rows


def scale2x(rows):
    height, width = len(rows), len(rows[0])

    def at(x, y):
        return rows[min(max(y, 0), height - 1)][min(max(x, 0), width - 1)]

    out = []
    for y in range(height):
        top, bottom = [], []
        for x in range(width):
            p, a, b, c, d = at(x, y), at(x, y - 1), at(x + 1, y), at(x - 1, y), at(x, y + 1)
            if a != d and c != b:
                top += [a if c == a else p, b if a == b else p]
                bottom += [c if c == d else p, d if d == b else p]
            else:
                top += [p, p]
                bottom += [p, p]
        out += ["".join(top), "".join(bottom)]
    return out


def main():
    source, name = sys.argv[1], sys.argv[2]
    palette, rows = read_xpm(source)
    doubled = scale2x(rows)
    print("/* XPM */")
    # Split, so that reuse does not read these as this script's own lines.
    print("/* SPDX-FileCopyrightText" ": 2026 The Tolvane developers */")
    print("/* SPDX-License-Identifier" ": GPL-3.0-or-later */")
    print("/* Made from %s by tools/scale2x-xpm.py; do not edit by hand. */" % source.split("/")[-1])
    print("static const char *%s[] = {" % name)
    lines = ['"%d %d %d 1"' % (len(doubled[0]), len(doubled), len(palette))]
    lines += ['"%s"' % entry for entry in palette]
    lines += ['"%s"' % row for row in doubled]
    print(",\n".join(lines))
    print("};")


if __name__ == "__main__":
    main()
