#!/usr/bin/env python3
"""Writes the seed corpus of the cmap fuzz target: small 'cmap' tables with a Windows Unicode
subtable in format 4 (delta and glyph-array segments) or format 12, and with both."""
import os
import struct

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'corpus', 'font_cmap')


def format4(segments):
    """segments: (start, end, delta, glyphs); glyphs empty maps by delta alone."""
    count = len(segments)
    selector = 0
    while (2 << selector) <= count:
        selector += 1
    search = 2 << selector
    ends = b''.join(struct.pack('>H', s[1]) for s in segments)
    starts = b''.join(struct.pack('>H', s[0]) for s in segments)
    deltas = b''.join(struct.pack('>H', s[2] & 0xFFFF) for s in segments)
    offsets, glyphs, before = b'', b'', 0
    for i, s in enumerate(segments):
        offsets += struct.pack('>H', 0 if not s[3] else 2 * (count - i) + 2 * before)
        before += len(s[3])
        glyphs += b''.join(struct.pack('>H', g) for g in s[3])
    body = ends + b'\0\0' + starts + deltas + offsets + glyphs
    return struct.pack('>7H', 4, 14 + len(body), 0, 2 * count, search, selector, 2 * count - search) + body


def format12(groups):
    return struct.pack('>HHIII', 12, 0, 16 + 12 * len(groups), 0, len(groups)) + \
        b''.join(struct.pack('>III', *g) for g in groups)


def cmap(records):
    out = struct.pack('>HH', 0, len(records))
    offset = 4 + 8 * len(records)
    for platform, encoding, sub in records:
        out += struct.pack('>HHI', platform, encoding, offset)
        offset += len(sub)
    return out + b''.join(sub for _, _, sub in records)


BMP = format4([(0x20, 0x7E, -29, []), (0x100, 0x103, 0, [5, 0, 7, 8]), (0x400, 0x401, 1000, [10, 11]),
               (0xFFFF, 0xFFFF, 1, [])])
FULL = format12([(0x20, 0x7E, 3), (0x1F600, 0x1F64F, 1000), (0x10FFFF, 0x10FFFF, 5)])

SEEDS = {
    'format4': cmap([(3, 1, BMP)]),
    'format12': cmap([(3, 10, FULL)]),
    'both': cmap([(0, 3, BMP), (3, 1, BMP), (3, 10, FULL)]),
    'format12-one-group': cmap([(3, 10, format12([(0x41, 0x5A, 36)]))]),
}

if __name__ == '__main__':
    os.makedirs(HERE, exist_ok=True)
    for name, data in SEEDS.items():
        with open(os.path.join(HERE, name), 'wb') as f:
            f.write(data)
