#!/usr/bin/env python3
"""Builds the named-colour table "CNL1.0" that the program carries and writes it as a
C++ source (framework/raster/zef_colors_table.cpp by default).

Families, in table order:
  vga   the 16 VGA colours and orange, lower-case names
  html  the 140 HTML colour names, CamelCase
  x11   the same 140 names with the X11 values (/usr/share/X11/rgb.txt where it has them)
  svg   the 147 colour keywords of SVG 1.1, lower-case
  web   the 216 web-safe colours, named in this program's own scheme (see web_colours)
  ui    28 system colours with their classic defaults

Stored form: compressed size (uint32), CRC-32 of the compressed bytes (register started at
FFFFFFFF, no final inversion), then the zlib stream (level 9) of the block below. All
integers are little-endian; offsets count from the first byte of the block.

Block: "CNL1.0", block size (uint32), CRC-32 (same rule) of the block from offset 18 to its
end, family count, one offset per family; then each family: entry count, entries offset,
by-name index offset, by-colour index offset, the zero-terminated family name, the entries
(4 zero bytes, colour 0x00RRGGBB, 4 zero bytes, zero-terminated name), the by-name index
(entry offsets sorted by name ignoring ASCII case) and the by-colour index (entry offsets
sorted by colour, storage order on equal colours).

Usage:
  gen_color_names.py                 write the C++ source beside this folder
  gen_color_names.py --out FILE      write the C++ source to FILE
  gen_color_names.py --block FILE    write the uncompressed block only (for the tests)
  gen_color_names.py --rgb-txt FILE  read the X11 values from FILE
"""

import argparse
import os
import struct
import sys
import zlib

# ---- the published lists ----

VGA = [
    ("black", 0x000000), ("silver", 0xC0C0C0), ("gray", 0x808080), ("white", 0xFFFFFF),
    ("navy", 0x000080), ("blue", 0x0000FF), ("aqua", 0x00FFFF), ("teal", 0x008080),
    ("green", 0x008000), ("lime", 0x00FF00), ("fuchsia", 0xFF00FF), ("purple", 0x800080),
    ("maroon", 0x800000), ("red", 0xFF0000), ("yellow", 0xFFFF00), ("olive", 0x808000),
    ("orange", 0xFFA500),
]

# The HTML colour set (the CSS keyword values), one spelling of grey.
HTML = [
    ("AliceBlue", 0xF0F8FF), ("AntiqueWhite", 0xFAEBD7), ("Aqua", 0x00FFFF),
    ("Aquamarine", 0x7FFFD4), ("Azure", 0xF0FFFF), ("Beige", 0xF5F5DC), ("Bisque", 0xFFE4C4),
    ("Black", 0x000000), ("BlanchedAlmond", 0xFFEBCD), ("Blue", 0x0000FF),
    ("BlueViolet", 0x8A2BE2), ("Brown", 0xA52A2A), ("BurlyWood", 0xDEB887),
    ("CadetBlue", 0x5F9EA0), ("Chartreuse", 0x7FFF00), ("Chocolate", 0xD2691E),
    ("Coral", 0xFF7F50), ("CornflowerBlue", 0x6495ED), ("Cornsilk", 0xFFF8DC),
    ("Crimson", 0xDC143C), ("Cyan", 0x00FFFF), ("DarkBlue", 0x00008B), ("DarkCyan", 0x008B8B),
    ("DarkGoldenRod", 0xB8860B), ("DarkGray", 0xA9A9A9), ("DarkGreen", 0x006400),
    ("DarkKhaki", 0xBDB76B), ("DarkMagenta", 0x8B008B), ("DarkOliveGreen", 0x556B2F),
    ("DarkOrange", 0xFF8C00), ("DarkOrchid", 0x9932CC), ("DarkRed", 0x8B0000),
    ("DarkSalmon", 0xE9967A), ("DarkSeaGreen", 0x8FBC8F), ("DarkSlateBlue", 0x483D8B),
    ("DarkSlateGray", 0x2F4F4F), ("DarkTurquoise", 0x00CED1), ("DarkViolet", 0x9400D3),
    ("DeepPink", 0xFF1493), ("DeepSkyBlue", 0x00BFFF), ("DimGray", 0x696969),
    ("DodgerBlue", 0x1E90FF), ("FireBrick", 0xB22222), ("FloralWhite", 0xFFFAF0),
    ("ForestGreen", 0x228B22), ("Fuchsia", 0xFF00FF), ("Gainsboro", 0xDCDCDC),
    ("GhostWhite", 0xF8F8FF), ("Gold", 0xFFD700), ("GoldenRod", 0xDAA520), ("Gray", 0x808080),
    ("Green", 0x008000), ("GreenYellow", 0xADFF2F), ("HoneyDew", 0xF0FFF0),
    ("HotPink", 0xFF69B4), ("IndianRed", 0xCD5C5C), ("Indigo", 0x4B0082), ("Ivory", 0xFFFFF0),
    ("Khaki", 0xF0E68C), ("Lavender", 0xE6E6FA), ("LavenderBlush", 0xFFF0F5),
    ("LawnGreen", 0x7CFC00), ("LemonChiffon", 0xFFFACD), ("LightBlue", 0xADD8E6),
    ("LightCoral", 0xF08080), ("LightCyan", 0xE0FFFF), ("LightGoldenRodYellow", 0xFAFAD2),
    ("LightGray", 0xD3D3D3), ("LightGreen", 0x90EE90), ("LightPink", 0xFFB6C1),
    ("LightSalmon", 0xFFA07A), ("LightSeaGreen", 0x20B2AA), ("LightSkyBlue", 0x87CEFA),
    ("LightSlateGray", 0x778899), ("LightSteelBlue", 0xB0C4DE), ("LightYellow", 0xFFFFE0),
    ("Lime", 0x00FF00), ("LimeGreen", 0x32CD32), ("Linen", 0xFAF0E6), ("Magenta", 0xFF00FF),
    ("Maroon", 0x800000), ("MediumAquaMarine", 0x66CDAA), ("MediumBlue", 0x0000CD),
    ("MediumOrchid", 0xBA55D3), ("MediumPurple", 0x9370DB), ("MediumSeaGreen", 0x3CB371),
    ("MediumSlateBlue", 0x7B68EE), ("MediumSpringGreen", 0x00FA9A),
    ("MediumTurquoise", 0x48D1CC), ("MediumVioletRed", 0xC71585), ("MidnightBlue", 0x191970),
    ("MintCream", 0xF5FFFA), ("MistyRose", 0xFFE4E1), ("Moccasin", 0xFFE4B5),
    ("NavajoWhite", 0xFFDEAD), ("Navy", 0x000080), ("OldLace", 0xFDF5E6), ("Olive", 0x808000),
    ("OliveDrab", 0x6B8E23), ("Orange", 0xFFA500), ("OrangeRed", 0xFF4500),
    ("Orchid", 0xDA70D6), ("PaleGoldenRod", 0xEEE8AA), ("PaleGreen", 0x98FB98),
    ("PaleTurquoise", 0xAFEEEE), ("PaleVioletRed", 0xDB7093), ("PapayaWhip", 0xFFEFD5),
    ("PeachPuff", 0xFFDAB9), ("Peru", 0xCD853F), ("Pink", 0xFFC0CB), ("Plum", 0xDDA0DD),
    ("PowderBlue", 0xB0E0E6), ("Purple", 0x800080), ("Red", 0xFF0000),
    ("RosyBrown", 0xBC8F8F), ("RoyalBlue", 0x4169E1), ("SaddleBrown", 0x8B4513),
    ("Salmon", 0xFA8072), ("SandyBrown", 0xF4A460), ("SeaGreen", 0x2E8B57),
    ("SeaShell", 0xFFF5EE), ("Sienna", 0xA0522D), ("Silver", 0xC0C0C0), ("SkyBlue", 0x87CEEB),
    ("SlateBlue", 0x6A5ACD), ("SlateGray", 0x708090), ("Snow", 0xFFFAFA),
    ("SpringGreen", 0x00FF7F), ("SteelBlue", 0x4682B4), ("Tan", 0xD2B48C), ("Teal", 0x008080),
    ("Thistle", 0xD8BFD8), ("Tomato", 0xFF6347), ("Turquoise", 0x40E0D0),
    ("Violet", 0xEE82EE), ("Wheat", 0xF5DEB3), ("White", 0xFFFFFF),
    ("WhiteSmoke", 0xF5F5F5), ("Yellow", 0xFFFF00), ("YellowGreen", 0x9ACD32),
]

# Where the X11 values differ from the HTML ones. Older rgb.txt files lack some of the
# HTML names (aqua, crimson, ...): those keep their HTML values.
X11_DIFFERENCES = {"Gray": 0xBEBEBE, "Green": 0x00FF00, "Maroon": 0xB03060, "Purple": 0xA020F0}

# SVG 1.1 spells grey both ways where the HTML set has one spelling.
SVG_GREY_TWINS = {
    "darkgrey": "darkgray", "darkslategrey": "darkslategray", "dimgrey": "dimgray",
    "grey": "gray", "lightgrey": "lightgray", "lightslategrey": "lightslategray",
    "slategrey": "slategray",
}

UI = [
    ("ActiveBorder", 0xD4D0C8), ("ActiveCaption", 0x0A246A), ("AppWorkspace", 0x808080),
    ("Background", 0x3A6EA5), ("ButtonFace", 0xD4D0C8), ("ButtonHighlight", 0xFFFFFF),
    ("ButtonShadow", 0x808080), ("ButtonText", 0x000000), ("CaptionText", 0xFFFFFF),
    ("GrayText", 0x808080), ("Highlight", 0x0A246A), ("HighlightText", 0xFFFFFF),
    ("InactiveBorder", 0xD4D0C8), ("InactiveCaption", 0x808080),
    ("InactiveCaptionText", 0xD4D0C8), ("InfoBackground", 0xFFFFFF), ("InfoText", 0x000000),
    ("Menu", 0xD4D0C8), ("MenuText", 0x000000), ("Scrollbar", 0xD4D0C8),
    ("ThreeDDarkShadow", 0x404040), ("ThreeDFace", 0xD4D0C8), ("ThreeDHighlight", 0xFFFFFF),
    ("ThreeDLightShadow", 0xD4D0C8), ("ThreeDShadow", 0x808080), ("Window", 0xFFFFFF),
    ("WindowFrame", 0x000000), ("WindowText", 0x000000),
]

# ---- the web-safe colours ----
#
# Every channel is one of six levels (00, 33, 66, 99, CC, FF: level 0 to 5). A colour is
# named by its hue and its tone:
# - greys have names of their own;
# - with one channel (or two equal channels) at the highest level M and the others at the
#   lowest level m, the name is the hue followed by the tone of (M, m): RedBright FF3333;
# - with three different levels, the highest channel gives the base hue, the middle one
#   the hue it leans to, and the distance of the middle level above m how far it leans
#   (Of, With, And, Into): RedOfOrange FF3300, RedOfEasyOrange FF9966.

GREYS = {5: "White", 0: "Black", 4: "Gray", 3: "Shadow", 2: "Dusk", 1: "Night"}
TONES = {
    (5, 0): "", (5, 1): "Bright", (5, 2): "Easy", (5, 3): "Pastel", (5, 4): "Sunshine",
    (4, 0): "Faded", (4, 1): "Soft", (4, 2): "Dusty", (4, 3): "Misty",
    (3, 0): "Deep", (3, 1): "Muted", (3, 2): "Smoky",
    (2, 0): "Dark", (2, 1): "Dim",
    (1, 0): "Pitchdark",
}
# Channels 0 red, 1 green, 2 blue.
PURE_HUES = {(0,): "Red", (1,): "Green", (2,): "Blue", (0, 1): "Yellow", (1, 2): "Cyan", (0, 2): "Magenta"}
LEANS = {(0, 1): "Orange", (0, 2): "Rose", (1, 0): "Lime", (1, 2): "Jade", (2, 1): "Azure", (2, 0): "Violet"}
CONNECTORS = {1: "Of", 2: "With", 3: "And", 4: "Into"}
# The colours that open the family, in this order.
WEB_FIRST = ["White", "Black", "Gray", "Shadow", "Dusk", "Night", "Red", "RedOfOrange",
             "RedOfEasyOrange", "RedBright", "RedFaded", "RedSunshine", "RedPitchdark"]
GROUP_ORDER = ["Red", "Yellow", "Green", "Cyan", "Blue", "Magenta"]


def web_name(levels):
    top, low = max(levels), min(levels)
    if top == low:
        return GREYS[top], "", 0
    high = tuple(i for i in range(3) if levels[i] == top)
    middle = [i for i in range(3) if low < levels[i] < top]
    tone = TONES[(top, low)]
    if not middle:
        hue = PURE_HUES[high]
        return hue + tone, hue, 0
    base, lean = high[0], middle[0]
    base_name = PURE_HUES[(base,)]
    order = 1 + list(LEANS).index((base, lean)) * 10 + (levels[lean] - low)
    return base_name + CONNECTORS[levels[lean] - low] + tone + LEANS[(base, lean)], base_name, order


def web_colours():
    named = {}
    keys = {}
    tone_rank = {tone: rank for rank, tone in enumerate(TONES.values())}
    for r in range(6):
        for g in range(6):
            for b in range(6):
                name, group, order = web_name((r, g, b))
                colour = (r * 0x33) << 16 | (g * 0x33) << 8 | (b * 0x33)
                if name in named:
                    raise SystemExit(f"web colour name {name} given twice")
                named[name] = colour
                low = min(r, g, b)
                tone = TONES.get((max(r, g, b), low), "")
                group_rank = GROUP_ORDER.index(group) if group else -1
                keys[name] = (group_rank, order, tone_rank.get(tone, 0))
    rest = sorted((n for n in named if n not in WEB_FIRST), key=lambda n: keys[n])
    return [(n, named[n]) for n in WEB_FIRST + rest]


# ---- X11 values ----

def read_rgb_txt(path):
    values = {}
    with open(path, encoding="latin-1") as f:
        for line in f:
            if line.startswith("!") or not line.strip():
                continue
            parts = line.split()
            r, g, b = int(parts[0]), int(parts[1]), int(parts[2])
            key = "".join(parts[3:]).lower()
            values.setdefault(key, r << 16 | g << 8 | b)
    return values


def x11_colours(rgb_txt):
    expected = [(n, X11_DIFFERENCES.get(n, v)) for n, v in HTML]
    if not rgb_txt or not os.path.exists(rgb_txt):
        print(f"note: {rgb_txt} not found; X11 values from the HTML set and its known differences",
              file=sys.stderr)
        return expected
    values = read_rgb_txt(rgb_txt)
    result = [(n, values.get(n.lower(), v)) for n, v in HTML]
    if result != expected:
        wrong = [(a[0], hex(a[1]), hex(b[1])) for a, b in zip(result, expected) if a != b]
        raise SystemExit(f"{rgb_txt} disagrees with the expected X11 values: {wrong}")
    return result


# ---- the table ----

def name_key(name):
    # Byte-wise, a to z folded to upper case; a shorter name first on a common prefix.
    return name.upper().encode("ascii")


def family_block(name, entries, start):
    names = [n.upper() for n, _ in entries]
    if len(set(names)) != len(names):
        raise SystemExit(f"family {name}: two names are equal ignoring case")
    head = 16 + len(name) + 1
    offsets = []
    body = bytearray()
    for entry_name, colour in entries:
        offsets.append(start + head + len(body))
        body += struct.pack("<III", 0, colour, 0) + entry_name.encode("ascii") + b"\0"
    by_name = sorted(range(len(entries)), key=lambda i: name_key(entries[i][0]))
    by_colour = sorted(range(len(entries)), key=lambda i: entries[i][1])  # stable
    entries_offset = start + head
    by_name_offset = entries_offset + len(body)
    by_colour_offset = by_name_offset + 4 * len(entries)
    block = bytearray(struct.pack("<IIII", len(entries), entries_offset, by_name_offset, by_colour_offset))
    block += name.encode("ascii") + b"\0" + body
    block += b"".join(struct.pack("<I", offsets[i]) for i in by_name)
    block += b"".join(struct.pack("<I", offsets[i]) for i in by_colour)
    return bytes(block)


def crc_register(data):
    # The CRC-32 register started at FFFFFFFF, without the final inversion.
    return zlib.crc32(data) ^ 0xFFFFFFFF


def build_block(families):
    start = 18 + 4 * len(families)
    offsets = []
    blocks = bytearray()
    for name, entries in families:
        offsets.append(start + len(blocks))
        blocks += family_block(name, entries, start + len(blocks))
    tail = b"".join(struct.pack("<I", o) for o in offsets) + bytes(blocks)
    size = 18 + len(tail)
    return b"CNL1.0" + struct.pack("<III", size, crc_register(tail), len(families)) + tail


def families(rgb_txt):
    svg = [(n.lower(), v) for n, v in HTML]
    values = dict(svg)
    svg += [(twin, values[gray]) for twin, gray in SVG_GREY_TWINS.items()]
    svg.sort(key=lambda e: e[0])
    result = [("vga", VGA), ("html", HTML), ("x11", x11_colours(rgb_txt)), ("svg", svg),
              ("web", web_colours()), ("ui", UI)]
    counts = {name: len(entries) for name, entries in result}
    if counts != {"vga": 17, "html": 140, "x11": 140, "svg": 147, "web": 216, "ui": 28}:
        raise SystemExit(f"unexpected family sizes {counts}")
    return result


def stored_form(block):
    packed = zlib.compress(block, 9)
    return struct.pack("<II", len(packed), crc_register(packed)) + packed


def cpp_source(stored):
    lines = [
        "// Generated by framework/raster/data/gen_color_names.py; do not edit. Run the script again",
        "// after changing the colour lists.",
        '#include "framework/raster/zef_colors.h"',
        "",
        "// The named-colour table \"CNL1.0\" in its stored form.",
        "extern const uint8_t cnColorNamesTable[] = {",
    ]
    for i in range(0, len(stored), 16):
        lines.append("    " + ", ".join(f"0x{b:02X}" for b in stored[i:i + 16]) + ",")
    lines += ["};", "extern const int64_t cnColorNamesTableSize = sizeof(cnColorNamesTable);", ""]
    return "\n".join(lines)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--out", default=os.path.join(here, "..", "zef_colors_table.cpp"))
    parser.add_argument("--block")
    parser.add_argument("--rgb-txt", default="/usr/share/X11/rgb.txt")
    args = parser.parse_args()
    block = build_block(families(args.rgb_txt))
    if args.block:
        with open(args.block, "wb") as f:
            f.write(block)
        return
    with open(args.out, "w", encoding="ascii", newline="\n") as f:
        f.write(cpp_source(stored_form(block)))


if __name__ == "__main__":
    main()
