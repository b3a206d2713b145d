#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Tolvane developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Prints the include graph of the tree by folder and fails when an edge runs
upward (against the ranks below), when the folders form a cycle, when the
receiver's side reaches into the remote's windows, or when a file outside the
platform layer names a binding rather than a contract."""
import pathlib
import re
import sys

root = pathlib.Path(__file__).resolve().parent.parent
include = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)

# A folder may include its own rank and those below it, never one above.
ranks = {
    'src/words': 0, 'src/platform': 0,
    'src/platform/win32': 1, 'src/platform/x11': 1, 'src/platform/wayland': 1,
    'src/platform/qt': 2, 'src/platform/make': 3,
    'src/ui': 4, 'src/settings': 4,
    'src/about': 5, 'src/app': 6,
    # The receiver's rooms: program -> run -> window -> web -> core.
    'src/receiver/core': 5, 'src/receiver/web': 6, 'src/receiver/window': 7, 'src/receiver/run': 8,
    'src/receiver/program': 9,
    # Above every program: the tests' support, then the tests, then what
    # measures and fuzzes (which may use the support, never a test).
    'tests/support/core': 10, 'tests/support/widgets': 11, 'tests': 12,
    'bench': 13, 'fuzz': 13,
}
# What the receiver's programs, tests, fuzzer and benchmark never include.
remote_only = ('src/app', 'src/about', 'src/ui', 'src/settings', 'tests/support/widgets')
receiver_side = ('src/receiver', 'tests/receiver', 'fuzz/wordReader', 'fuzz/httpRequest', 'bench/receiver')

# The bindings: only the platform layer names them; everything else gets a
# contract, chosen by makePlatform(), makeKeyMaker() or makeLoginStart().
bindings = ('src/platform/qt', 'src/platform/win32', 'src/platform/x11', 'src/platform/wayland')
# What sits beside the Qt bindings without being one: the sans-serif font
# that both programs' windows use (no contract stands for it).
not_bindings = ('platform/qt/sansSerifDefaultFont.h',)
# Who may name one all the same:
binding_users = (
    'src/platform',
    # the tests of the bindings themselves, here and on Wine;
    'tests/platform', 'tests/windows', 'tests/wayland',
    # the tests and benchmarks that put a real binding where main() would,
    # pointed at loopback and folders of their own: the remote's windows on
    # the real socket and settings store, the receiver's test window on the
    # real XTEST key maker, the remote's socket playing the remote;
    'tests/app', 'tests/about', 'tests/support/widgets', 'tests/receiver', 'bench',
)


def folder_of(path):
    return str(path.parent.relative_to(root))


def resolve(source, name):
    """The folder of the file that an include names, or None outside the tree."""
    for base in (source.parent, root / 'src', root / 'tests', root / 'bench'):
        target = base / name
        if target.is_file():
            return folder_of(target.resolve())
    return None


def within(folder, prefixes):
    return any(folder == prefix or folder.startswith(prefix + '/') for prefix in prefixes)


def rank(folder):
    best = None
    for prefix, value in ranks.items():
        if (folder == prefix or folder.startswith(prefix + '/')) and (best is None or len(prefix) > len(best[0])):
            best = (prefix, value)
    return None if best is None else best[1]


def main():
    edges = {}
    faults = []
    for top in ('src', 'tests', 'bench', 'fuzz'):
        for source in sorted((root / top).rglob('*')):
            if source.suffix not in ('.h', '.cpp') or not source.is_file():
                continue
            here = folder_of(source)
            for name in include.findall(source.read_text(errors='replace')):
                there = resolve(source, name)
                if there and there != here:
                    edges.setdefault(here, set()).add(there)
                if ((there or '').startswith(bindings) and name not in not_bindings
                        and not within(here, binding_users)):
                    faults.append(f'a binding named outside the platform layer: '
                                  f'{source.relative_to(root)} includes {name}')

    for here in sorted(edges):
        print(f'{here} -> {", ".join(sorted(edges[here]))}')
        for there in edges[here]:
            if rank(here) is not None and rank(there) is not None and rank(there) > rank(here):
                faults.append(f'upward: {here} includes {there}')
            if here.startswith(receiver_side) and there.startswith(remote_only):
                faults.append(f'the receiver reaches into the remote: {here} includes {there}')

    # A cycle among folders: depth-first search for a back edge.
    state = {}

    def visit(node, trail):
        state[node] = 'open'
        for nxt in sorted(edges.get(node, ())):
            if state.get(nxt) == 'open':
                faults.append('cycle: ' + ' -> '.join(trail[trail.index(nxt):] + [nxt]))
            elif nxt not in state:
                visit(nxt, trail + [nxt])
        state[node] = 'done'

    for node in sorted(edges):
        if node not in state:
            visit(node, [node])

    for fault in faults:
        print(fault, file=sys.stderr)
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())
