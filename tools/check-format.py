#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Tolvane developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Fails, naming each file, when a C++ file of the project is not as
.clang-format writes it (third_party/ is left as it came).

  check-format.py [clang-format]     clang-format-14 unless named
  check-format.py --fix [clang-format]   formats them in place instead"""
import pathlib
import subprocess
import sys

root = pathlib.Path(__file__).resolve().parent.parent
folders = ('src', 'tests', 'bench', 'fuzz')


def sources():
    for top in folders:
        for path in sorted((root / top).rglob('*')):
            if path.suffix in ('.h', '.cpp') and path.is_file():
                yield path


def main(args):
    fix = '--fix' in args
    args = [a for a in args if a != '--fix']
    tool = args[0] if args else 'clang-format-14'
    files = [str(path) for path in sources()]
    mode = ['-i'] if fix else ['--dry-run', '-Werror']
    # In batches, so that the command line stays short on any system.
    failed = 0
    for start in range(0, len(files), 50):
        result = subprocess.run([tool, *mode, *files[start:start + 50]], cwd=root)
        failed |= result.returncode
    if failed:
        print(f'Not as .clang-format writes them: the files above. tools/check-format.py --fix {tool}',
              file=sys.stderr)
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
