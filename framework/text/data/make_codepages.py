#!/usr/bin/env python3
"""Writes the code-page tables of the encodings:

    framework/text/zef_encoding_windows_tables.cpp   Windows-1250 .. 1258 and 874
    framework/text/zef_encoding_cjk_tables.cpp       Windows-932, 949, 950 and 936

Run from anywhere: python3 framework/text/data/make_codepages.py [--out-dir FOLDER] (framework/text/
by default; the tests write into a folder of their own to compare). Needs only Python 3's
standard library: its codecs cp1250 .. cp1258, cp874, cp932, cp949, cp950 and cp936 are
built from the vendor mapping files that the Windows code pages publish.

The tables hold the characters each code page defines, and nothing else:

* A byte that the published table leaves undefined has no entry. (The converter of the
  running system passes such bytes through to U+0080..U+009F or to private-use points; a
  text that holds one is damaged, so it reads as an unknown character here.)
* User-defined areas are left out: every mapping to the private-use area U+E000..U+F8FF,
  which drops the user-defined rows F040..F9FC of 932, and the one-byte codes 80, A0 and
  FD..FF that 932's codec maps to U+0080 and to private-use points.
* 950: the codec also maps C6A1..C7FE (kana, Cyrillic and symbols of a vendor extension);
  the Windows code page keeps those codes in its user-defined area, so they are dropped.

Some Unicode values have more than one code (NEC and IBM extensions of 932, the
box-drawing and two ideograph duplicates of 950). Converting such a character gives the
code Windows writes for it; the other codes are listed as secondary, so that their
characters still read back but are never written:

* 932: the lowest code outside the NEC-selected IBM extension rows ED and EE;
* 950: the code listed in PREFERRED_950, else the lowest.

Each page's entry count is checked against the number it must have before anything is
written.
"""

import argparse
import codecs
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
FAMILY = os.path.dirname(HERE)

SINGLE_PAGES = [  # page, entry count
    (1250, 251), (1251, 255), (1252, 251), (1253, 239), (1254, 249),
    (1255, 233), (1256, 256), (1257, 244), (1258, 247), (874, 225),
]
DOUBLE_PAGES = [  # page, entry count, lead bytes, one-byte codes
    (932, 7915, '81-84 87-9F E0-EA ED-EE FA-FC', '00-7F A1-DF'),
    (949, 17176, '81-C8 CA-FD', '00-7F'),
    (950, 13631, 'A1-C6 C9-F9', '00-7F'),
    (936, 21919, '81-FE', '00-7F'),
]
PREFERRED_950 = {0x2550: 0xF9F9, 0x255E: 0xF9E9, 0x2561: 0xF9EB, 0x256A: 0xF9EA,
                 0x5341: 0xA451, 0x5345: 0xA4CA}
FIRST_TRAIL = 0x40  # no page has a trail byte below this
NO_CHARACTER = 0xFFFF


def is_private_use(u):
    return 0xE000 <= u <= 0xF8FF


def decode(page, data):
    try:
        text = data.decode('cp%d' % page)
    except UnicodeDecodeError:
        return None
    return ord(text) if len(text) == 1 else None


def single_byte_table(page):
    table = {}
    for b in range(256):
        u = decode(page, bytes([b]))
        if u is not None and not is_private_use(u):
            table[b] = u
    return table


def double_byte_table(page):
    table = {}
    for b in range(128):
        u = decode(page, bytes([b]))
        if u is not None:
            table[b] = u
    for b in range(0x80, 0x100):
        u = decode(page, bytes([b]))
        # 932's half-width katakana are its only one-byte codes above 7F.
        if u is not None and page == 932 and 0xA1 <= b <= 0xDF:
            table[b] = u
    for lead in range(0x81, 0x100):
        for trail in range(FIRST_TRAIL, 0x100):
            u = decode(page, bytes([lead, trail]))
            if u is None or is_private_use(u):
                continue
            code = lead << 8 | trail
            if page == 950 and 0xC6A1 <= code <= 0xC7FE:
                continue
            table[code] = u
    return table


def secondary_codes(page, table):
    by_unicode = {}
    for code, u in table.items():
        by_unicode.setdefault(u, []).append(code)
    secondary = []
    for u, codes in by_unicode.items():
        if len(codes) < 2:
            continue
        if page == 932:
            preferred = min(c for c in codes if not 0xED40 <= c <= 0xEEFC)
        elif page == 950:
            preferred = PREFERRED_950.get(u, min(codes))
        else:
            preferred = min(codes)
        secondary += [c for c in codes if c != preferred]
    return sorted(secondary)


def parse_ranges(text):
    values = set()
    for part in text.split():
        first, _, last = part.partition('-')
        values.update(range(int(first, 16), int(last or first, 16) + 1))
    return values


def check(condition, message):
    if not condition:
        sys.exit('make_codepages: ' + message)


def numbers(values, per_line=16, indent='    '):
    values = list(values)
    lines = []
    for i in range(0, len(values), per_line):
        lines.append(indent + ','.join(str(v) for v in values[i:i + per_line]) + ',')
    return '\n'.join(lines)


HEADER = '''// Generated by framework/text/data/make_codepages.py; do not edit. Run it again to change.
'''


def write(folder, name, text):
    path = os.path.join(folder, name)
    with open(path, 'w', encoding='ascii', newline='\n') as out:
        out.write(text)
    print('wrote', os.path.relpath(path))


def single_byte_source():
    parts = [HEADER, '#include "framework/text/zef_encoding_windows.h"\n\nnamespace {\n']
    objects = []
    for page, count in SINGLE_PAGES:
        table = single_byte_table(page)
        check(len(table) == count, 'cp%d has %d entries, not %d' % (page, len(table), count))
        check(len(set(table.values())) == len(table), 'cp%d maps two codes to one character' % page)
        parts.append('\nconst uint16_t cnSingle%d[256] = {\n%s\n};\n' %
                     (page, numbers(table.get(b, NO_CHARACTER) for b in range(256))))
        objects.append('const rCodePage cnCodePage%d = {cnSingle%d, nullptr, nullptr, nullptr, 0, %d};\n' %
                       (page, page, count))
    parts.append('\n}  // namespace\n\n')
    parts += objects
    return ''.join(parts)


def double_byte_source():
    parts = [HEADER, '#include "framework/text/zef_encoding_cjk.h"\n\nnamespace {\n']
    objects = []
    for page, count, leads_text, singles_text in DOUBLE_PAGES:
        table = double_byte_table(page)
        check(len(table) == count, 'cp%d has %d entries, not %d' % (page, len(table), count))
        leads = sorted({code >> 8 for code in table if code > 0xFF})
        check(set(leads) == parse_ranges(leads_text), 'cp%d has other lead bytes' % page)
        check({c for c in table if c <= 0xFF} == parse_ranges(singles_text), 'cp%d has other one-byte codes' % page)
        check(not set(leads) & set(table), 'cp%d has a lead byte that is a character too' % page)
        secondary = secondary_codes(page, table)
        row_of = [0] * 256
        for i, lead in enumerate(leads):
            row_of[lead] = i + 1
        rows = []
        for lead in leads:
            row = [table.get(lead << 8 | trail, 0) for trail in range(FIRST_TRAIL, 0x100)]
            rows.append('    {\n%s\n    },' % numbers(row, 24, '        '))
        parts.append('\nconst uint16_t cnSingle%d[256] = {\n%s\n};\n' %
                     (page, numbers(table.get(b, NO_CHARACTER) for b in range(256))))
        parts.append('\nconst uint8_t cnLeadRows%d[256] = {\n%s\n};\n' % (page, numbers(row_of, 32)))
        parts.append('\nconst uint16_t cnRows%d[%d][%d] = {\n%s\n};\n' %
                     (page, len(leads), 0x100 - FIRST_TRAIL, '\n'.join(rows)))
        parts.append('\nconst uint16_t cnSecondary%d[%d] = {\n%s\n};\n' %
                     (page, max(len(secondary), 1), numbers(secondary or [0])))
        objects.append('const rCodePage cnCodePage%d = {cnSingle%d, cnLeadRows%d, cnRows%d, cnSecondary%d, %d, %d};\n' %
                       (page, page, page, page, page, len(secondary), count))
    parts.append('\n}  // namespace\n\n')
    parts += objects
    return ''.join(parts)


def main():
    parser = argparse.ArgumentParser(description='Writes the code-page tables of the encodings.')
    parser.add_argument('--out-dir', default=FAMILY, help='folder to write into (the family folder above this one by default)')
    folder = parser.parse_args().out_dir
    write(folder, 'zef_encoding_windows_tables.cpp', single_byte_source())
    write(folder, 'zef_encoding_cjk_tables.cpp', double_byte_source())


if __name__ == '__main__':
    main()
