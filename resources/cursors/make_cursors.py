#!/usr/bin/env python3
"""Draws the programs' cursors that the desktop has no standard shape for.

  resources/cursors/make_cursors.py [FOLDER [NAME ...]]

Writes one 32 x 32 PNG per cursor (or per cursor named) (white shapes with a black outline, anti-aliased) into
FOLDER, by default the folder of this script. The hot spots are in controls/scenes/qln_cursors.cpp,
beside the table that maps each cursor's number to its name; keep the two in step. The
output depends on nothing but this script, so the tests draw the cursors again and compare.
"""
import math
import os
import struct
import sys
import zlib

SIZE = 32
SAMPLES = 4  # per axis and pixel

# ---- geometry: every shape is a function (x, y) -> inside ----


def polygon(points):
    def inside(x, y):
        hit = False
        j = len(points) - 1
        for i in range(len(points)):
            xi, yi = points[i]
            xj, yj = points[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                hit = not hit
            j = i
        return hit
    return inside


def segment(x1, y1, x2, y2, width):
    half = width / 2
    dx, dy = x2 - x1, y2 - y1
    length2 = dx * dx + dy * dy

    def inside(x, y):
        t = 0 if length2 == 0 else max(0.0, min(1.0, ((x - x1) * dx + (y - y1) * dy) / length2))
        px, py = x1 + t * dx - x, y1 + t * dy - y
        return px * px + py * py <= half * half
    return inside


def disc(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r, width):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - r) <= width / 2


def ellipse_ring(cx, cy, rx, ry, width):
    def inside(x, y):
        d = math.hypot((x - cx) / rx, (y - cy) / ry)
        return abs(d - 1) * min(rx, ry) <= width / 2
    return inside


def arc(cx, cy, r, width, start, end):
    """A ring from angle start to end (degrees, clockwise on the screen)."""
    def inside(x, y):
        angle = math.degrees(math.atan2(y - cy, x - cx)) % 360
        return abs(math.hypot(x - cx, y - cy) - r) <= width / 2 and (start <= angle <= end or start <= angle + 360 <= end)
    return inside


def rounded_frame(x1, y1, x2, y2, radius, width):
    """The outline of a rounded rectangle, width thick, centred on its edge."""
    def inside(x, y):
        qx = abs(x - (x1 + x2) / 2) - ((x2 - x1) / 2 - radius)
        qy = abs(y - (y1 + y2) / 2) - ((y2 - y1) / 2 - radius)
        distance = math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - radius
        return abs(distance) <= width / 2
    return inside


def box(x1, y1, x2, y2):
    return lambda x, y: x1 <= x <= x2 and y1 <= y <= y2


def frame(x1, y1, x2, y2, width):
    outer, inner = box(x1, y1, x2, y2), box(x1 + width, y1 + width, x2 - width, y2 - width)
    return lambda x, y: outer(x, y) and not inner(x, y)


def union(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


def grown(shape, by):
    """The shape widened by `by` pixels (sampled in eight directions): its outline."""
    offsets = [(by * math.cos(a * math.pi / 4), by * math.sin(a * math.pi / 4)) for a in range(8)]
    return lambda x, y: shape(x, y) or any(shape(x + dx, y + dy) for dx, dy in offsets)


# ---- pieces ----

def pointer(scale=1.0):
    s = scale
    return polygon([(1, 1), (1, 1 + 17 * s), (1 + 4.5 * s, 1 + 13 * s), (1 + 7.5 * s, 1 + 19.5 * s),
                    (1 + 10 * s, 1 + 18.5 * s), (1 + 7 * s, 1 + 12 * s), (1 + 12 * s, 1 + 12 * s)])


def plus(cx, cy, arm, width):
    return union(segment(cx - arm, cy, cx + arm, cy, width), segment(cx, cy - arm, cx, cy + arm, width))


def arrow_head(tx, ty, dx, dy, size):
    """A filled triangle pointing along (dx, dy) with its tip at (tx, ty)."""
    length = math.hypot(dx, dy)
    ux, uy = dx / length, dy / length
    bx, by = tx - ux * size, ty - uy * size
    return polygon([(tx, ty), (bx - uy * size * 0.7, by + ux * size * 0.7), (bx + uy * size * 0.7, by - ux * size * 0.7)])


def double_arrow(x1, y1, x2, y2):
    return union(segment(x1, y1, x2, y2, 2.5), arrow_head(x1, y1, x1 - x2, y1 - y2, 6),
                 arrow_head(x2, y2, x2 - x1, y2 - y1, 6))


def magnifier(cx, cy, r, sign=None):
    parts = [ring(cx, cy, r, 2.5), segment(cx + r * 0.75, cy + r * 0.75, cx + r * 1.9, cy + r * 1.9, 4)]
    if sign in ('+', '-'):
        parts.append(segment(cx - r * 0.5, cy, cx + r * 0.5, cy, 2))
    if sign == '+':
        parts.append(segment(cx, cy - r * 0.5, cx, cy + r * 0.5, 2))
    return union(*parts)


def pencil(x1, y1, x2, y2, width):
    """A pencil from its tip (x1, y1) to its end."""
    dx, dy = x2 - x1, y2 - y1
    length = math.hypot(dx, dy)
    ux, uy = dx / length, dy / length
    nx, ny = -uy * width / 2, ux * width / 2
    bx, by = x1 + ux * width * 1.2, y1 + uy * width * 1.2
    return polygon([(x1, y1), (bx + nx, by + ny), (x2 + nx, y2 + ny), (x2 - nx, y2 - ny), (bx - nx, by - ny)])


def crosshair(cx, cy, arm):
    return union(segment(cx - arm, cy, cx - 2, cy, 1.6), segment(cx + 2, cy, cx + arm, cy, 1.6),
                 segment(cx, cy - arm, cx, cy - 2, 1.6), segment(cx, cy + 2, cx, cy + arm, 1.6))


def star(cx, cy, r1, r2, count=5):
    points = []
    for i in range(count * 2):
        r = r2 if i % 2 == 0 else r1
        a = -math.pi / 2 + i * math.pi / count
        points.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return polygon(points)


# Badges sit in the lower right quarter, beside a pointer or a cross hair.
BADGES = {
    'plus': plus(23, 23, 5, 3),
    'double plus': union(plus(19, 24, 4, 2.5), plus(27, 19, 4, 2.5)),
    'pencil': pencil(16, 29, 28, 17, 4),
    'bubble': union(polygon([(15, 16), (30, 16), (30, 25), (22, 25), (18, 30), (19, 25), (15, 25)])),
    'picture': union(frame(15, 17, 30, 29, 1.5), polygon([(16.5, 27.5), (21, 21), (24, 25), (26, 23), (28.5, 27.5)])),
    'square': box(16, 17, 29, 29),
    'text': union(segment(16, 17.5, 29, 17.5, 3), segment(22.5, 17.5, 22.5, 30, 3)),
    'ellipse': ellipse_ring(23, 23, 7, 5, 2),
    'rectangle': frame(16, 18, 30, 28, 2),
    'rounded': rounded_frame(16, 18, 30, 28, 3.5, 2),
    'line': segment(16, 29, 30, 17, 2.5),
    'move': union(segment(17, 23, 29, 23, 2), segment(23, 17, 23, 29, 2), arrow_head(15, 23, -1, 0, 4),
                  arrow_head(31, 23, 1, 0, 4), arrow_head(23, 15, 0, -1, 4), arrow_head(23, 31, 0, 1, 4)),
    'point': union(box(19, 19, 27, 27)),
    'star': star(23, 23, 3.5, 8),
    'magnifier': magnifier(21, 21, 4.5),
    'shape': union(polygon([(16, 29), (22, 17), (28, 29)]), disc(27, 19, 3)),
}

# name -> shapes drawn white with a black outline, in order (later ones on top)
CURSORS = {
    'C_ZOOM_IN': [magnifier(12, 12, 8, '+')],
    'C_ZOOM_OUT': [magnifier(12, 12, 8, '-')],
    'C_EDIT': [pointer(), BADGES['pencil']],
    'C_ADD': [pointer(), BADGES['plus']],
    'C_DRAW': [pencil(2, 29, 24, 7, 6)],
    'C_ROTATE': [union(arc(15, 15, 9, 2.5, 300, 600), arrow_head(19.5, 7.2, 6, 5, 7)), disc(15, 15, 1.5)],
    'C_PLUS': [plus(15, 15, 10, 4)],
    'C_FLIP_HOR': [double_arrow(3, 15, 27, 15), segment(15, 4, 15, 26, 2)],
    'C_FLIP_VER': [double_arrow(15, 3, 15, 27), segment(4, 15, 26, 15, 2)],
    'C_SKEW_HOR': [double_arrow(4, 9, 26, 9), double_arrow(4, 21, 26, 21), segment(11, 22, 19, 8, 1.5)],
    'C_SKEW_VER': [double_arrow(9, 4, 9, 26), double_arrow(21, 4, 21, 26), segment(22, 11, 8, 19, 1.5)],
    'C_ANNOTATE': [pointer(), BADGES['bubble']],
    'C_ADD_IMAGE': [pointer(), BADGES['picture']],
    'C_ADD_OBJ': [pointer(), BADGES['square']],
    'C_ADD_TEXT': [pointer(), BADGES['text']],
    'C_DRAW_ELLIPSE': [crosshair(8, 8, 7), BADGES['ellipse']],
    'C_DRAW_RECT': [crosshair(8, 8, 7), BADGES['rectangle']],
    'C_DRAW_RRECT': [crosshair(8, 8, 7), BADGES['rounded']],
    'C_DRAW_LINE': [crosshair(8, 8, 7), BADGES['line']],
    'C_POINT_MOVE': [pointer(), BADGES['move']],
    'C_POINT_EDIT': [pointer(), BADGES['point']],
    'C_ADD_MULTI': [pointer(), BADGES['double plus']],
    'C_ADD_STAR': [pointer(), BADGES['star']],
    'C_SCALE': [double_arrow(5, 5, 25, 25), frame(17, 17, 29, 29, 1.5)],
    'C_TOOL_MAGN': [pointer(), BADGES['magnifier']],
    'C_TOOL_SHAPE': [pointer(), BADGES['shape']],
}


def coverage(shape):
    cells = []
    for py in range(SIZE):
        row = []
        for px in range(SIZE):
            hits = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    if shape(px + (sx + 0.5) / SAMPLES, py + (sy + 0.5) / SAMPLES):
                        hits += 1
            row.append(hits / (SAMPLES * SAMPLES))
        cells.append(row)
    return cells


def draw(shapes):
    """RGBA rows: each shape's outline in black, then the shape in white, over transparency."""
    pixels = [[[0.0, 0.0, 0.0, 0.0] for _ in range(SIZE)] for _ in range(SIZE)]

    def over(cover, level):
        for y in range(SIZE):
            for x in range(SIZE):
                a = cover[y][x]
                if a == 0:
                    continue
                p = pixels[y][x]
                alpha = a + p[3] * (1 - a)
                for c in range(3):
                    p[c] = (level * a + p[c] * p[3] * (1 - a)) / alpha
                p[3] = alpha

    for shape in shapes:
        over(coverage(grown(shape, 1.2)), 0.0)
        over(coverage(shape), 1.0)
    return [bytes(v for p in row for v in (round(p[0] * 255), round(p[1] * 255), round(p[2] * 255), round(p[3] * 255)))
            for row in pixels]


def png(rows):
    def chunk(tag, data):
        return struct.pack('>I', len(data)) + tag + data + struct.pack('>I', zlib.crc32(tag + data))
    raw = b''.join(b'\x00' + row for row in rows)
    header = struct.pack('>IIBBBBB', SIZE, SIZE, 8, 6, 0, 0, 0)
    return b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b'')


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    os.makedirs(folder, exist_ok=True)
    names = sys.argv[2:] or list(CURSORS)
    for name in names:
        shapes = CURSORS[name]
        with open(os.path.join(folder, name + '.png'), 'wb') as f:
            f.write(png(draw(shapes)))
    return 0


if __name__ == '__main__':
    sys.exit(main())
