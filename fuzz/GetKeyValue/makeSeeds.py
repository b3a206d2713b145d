#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Tolvane developers
# SPDX-License-Identifier: GPL-3.0-or-later

"""Writes the seed corpus of fuzz_GetKeyValue, one file per kind of answer.

The target reads its input through FuzzedDataProvider: the three texts from
the front (each ended by a backslash and another character), every number
and choice from the back, one byte per choice, in the order the registry is
asked. Run from this folder: ./makeSeeds.py
"""
import os
import struct


class Seed:
    def __init__(self, key_name=b"SOFTWARE\\Microsoft\\Shared Tools\\MSINFO", value_name=b"PATH",
                 on_entry=b""):
        self.front = b"".join(text.replace(b"\\", b"\\\\") + b"\\;" for text in
                              (key_name, value_name, on_entry))
        self.back = bytearray()  # in the order consumed, from the end inwards

    def byte(self, value):
        self.back.append(value)
        return self

    def big(self, value, size):
        # FuzzedDataProvider builds a number from the last byte down.
        self.back.extend(value.to_bytes(size, "big"))
        return self

    def data(self):
        return self.front + bytes(reversed(self.back))


def answer(seed, code):
    """The result of a call: 0 success, 1 not found, 2 more data, 3 denied."""
    return seed.byte(code)


def opened(seed, handle=0x1234):
    answer(seed, 0)
    return seed.byte(3).big(handle, 8)


def queried(seed, code, type_, payload, reported):
    answer(seed, code)
    if type_ is None:
        seed.byte(0)
    else:
        seed.byte(1).byte(1).byte(type_)
    if payload is None:  # the whole buffer, as the caller gave it
        seed.byte(1)
        payload = bytes(1024)
    else:
        seed.byte(0).big(len(payload), 4)
    for value in payload:
        seed.byte(value)
    if reported == "written":
        seed.byte(0)
    elif reported == 0:
        seed.byte(1)
    else:
        seed.byte(3).big(reported, 4)
    return seed


def closed(seed):
    return answer(seed, 0)


def hklm(seed):
    return seed.byte(1)


seeds = {
    "text-with-its-zero": closed(queried(opened(hklm(Seed())), 0, 1, b"C:\\Tools\\x.exe\0", "written")),
    "number-258": closed(queried(opened(hklm(Seed())), 0, 4, bytes([2, 1, 0, 0]), "written")),
    "no-data": closed(queried(opened(hklm(Seed(on_entry=b"kept"))), 0, 1, b"abc", 0)),
    "size-beyond-the-buffer": closed(queried(opened(hklm(Seed())), 0, 1, None, 0xFFFFFFFF)),
    "more-data": closed(queried(opened(hklm(Seed(on_entry=b"old"))), 2, None, b"", 5000)),
    "another-type-keeps-the-text": closed(queried(opened(hklm(Seed(on_entry=b"kept"))), 0, 7, b"a\0b\0\0",
                                                  "written")),
    "open-refused": hklm(Seed(on_entry=b"old")).byte(3).byte(0),
}

os.makedirs("corpus", exist_ok=True)
for name, seed in seeds.items():
    with open(os.path.join("corpus", name), "wb") as out:
        out.write(seed.data())
