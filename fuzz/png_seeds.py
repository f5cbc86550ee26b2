#!/usr/bin/env python3
"""Writes the seed corpus of the PNG reader's fuzz target: small valid PNG files of every
colour type and depth, interlaced and not, with the ancillary chunks the reader knows."""
import os
import struct
import zlib

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'corpus', 'png_reader')
PASSES = [(0, 0, 8, 8), (0, 4, 8, 8), (4, 0, 8, 4), (0, 2, 4, 4), (2, 0, 4, 2), (0, 1, 2, 2), (1, 0, 2, 1)]
CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}


def chunk(kind, data=b''):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff)


def pack(samples, depth):
    if depth == 16:
        return b''.join(struct.pack('>H', s) for s in samples)
    if depth == 8:
        return bytes(samples)
    out, bits, filled = bytearray(), 0, 0
    for s in samples:
        bits, filled = bits << depth | s, filled + depth
        if filled == 8:
            out.append(bits)
            bits = filled = 0
    if filled:
        out.append(bits << (8 - filled))
    return bytes(out)


def filtered(kind, line, prior, bpp):
    out = bytearray()
    for i, x in enumerate(line):
        a = line[i - bpp] if i >= bpp else 0
        b = prior[i] if prior else 0
        c = prior[i - bpp] if prior and i >= bpp else 0
        p = a + b - c
        paeth = a if abs(p - a) <= abs(p - b) and abs(p - a) <= abs(p - c) else b if abs(p - b) <= abs(p - c) else c
        out.append((x - (0, a, b, (a + b) // 2, paeth)[kind]) & 255)
    return bytes(out)


def scanlines(width, height, ctype, depth, adam7):
    top = (1 << depth) - 1
    bpp = max(1, CHANNELS[ctype] * depth // 8)
    raw = bytearray()
    for y0, x0, dy, dx in (PASSES if adam7 else [(0, 0, 1, 1)]):
        if x0 >= width:
            continue
        prior = None
        for row, y in enumerate(range(y0, height, dy)):
            samples = [(x * 37 + y * 11 + c * 5) % (top + 1) for x in range(x0, width, dx) for c in range(CHANNELS[ctype])]
            line = pack(samples, depth)
            raw.append(row % 5)
            raw += filtered(row % 5, line, prior, bpp)
            prior = line
    return bytes(raw)


def png(name, width, height, ctype, depth, adam7=False, extra=b'', split=0):
    head = chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, depth, ctype, 0, 0, int(adam7)))
    data = zlib.compress(scanlines(width, height, ctype, depth, adam7), 6)
    if ctype == 3:
        palette = b''.join(bytes((i * 40 % 256, i * 90 % 256, 255 - i)) for i in range(1 << depth))
        extra = chunk(b'PLTE', palette) + extra
    pieces = [data[i:i + split] for i in range(0, len(data), split)] if split else [data]
    body = b'\x89PNG\r\n\x1a\n' + head + extra + b''.join(chunk(b'IDAT', p) for p in pieces) + chunk(b'IEND')
    with open(os.path.join(HERE, name), 'wb') as out:
        out.write(body)


def main():
    os.makedirs(HERE, exist_ok=True)
    for depth in (1, 2, 4, 8, 16):
        png('grey%d' % depth, 7, 5, 0, depth)
    png('grey2_adam7', 9, 9, 0, 2, adam7=True)
    png('grey8_key', 6, 4, 0, 8, extra=chunk(b'tRNS', b'\x00\x0b'))
    png('rgb8', 8, 6, 2, 8, extra=chunk(b'gAMA', struct.pack('>I', 100000)) + chunk(b'tIME', b'\x07\xe8\x01\x02\x03\x04\x05'))
    png('rgb16_adam7', 5, 7, 2, 16, adam7=True, extra=chunk(b'tRNS', b'\x00\x00\x00\x0b\x00\x16'))
    png('rgb8_split', 10, 10, 2, 8, split=7, extra=chunk(b'tEXt', b'Title\x00seed'))
    for depth in (1, 2, 4, 8):
        png('palette%d' % depth, 9, 4, 3, depth, extra=chunk(b'tRNS', b'\x80\x00'))
    png('palette8_adam7', 11, 3, 3, 8, adam7=True, extra=chunk(b'bKGD', b'\x01'))
    png('grey_alpha8', 4, 4, 4, 8, extra=chunk(b'bKGD', b'\x00\xff'))
    png('grey_alpha16', 3, 5, 4, 16, adam7=True)
    png('rgba8', 6, 6, 6, 8, extra=chunk(b'bKGD', b'\x00\x10\x00\x20\x00\x30') +
        chunk(b'zTXt', b'Comment\x00\x00' + zlib.compress(b'seed text')) +
        chunk(b'iTXt', b'Author\x00\x00\x00en\x00Autor\x00plain') + chunk(b'pHYs', struct.pack('>IIB', 2835, 2835, 1)))
    png('rgba16', 4, 3, 6, 16, extra=chunk(b'sBIT', b'\x08\x08\x08\x08') + chunk(b'cHRM', bytes(32)))


if __name__ == '__main__':
    main()
