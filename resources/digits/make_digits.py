#!/usr/bin/env python3
"""Draws the digit glyphs of the masked-text object's IDIGIT and NDIGIT styles.

Writes digit_n0.svg .. digit_n9.svg and digit_ndot.svg (upright segment digits) and the
same names with "i" (the same digits slanted) into this folder. Every digit glyph spans the
full cell height, so that glyphs placed by their box's top line up; narrower digits (the 1)
keep their own width and are moved right by the set's offset. Run it again after a change;
the build compiles the files in."""
import os

W, H, T = 7.0, 13.0, 1.4  # cell width and height, segment thickness
SLANT = 0.125             # the "i" glyphs lean right by this much per unit of height

# Segments by name: a top, b top right, c bottom right, d bottom, e bottom left, f top left,
# g middle.
DIGITS = ["abcdef", "bc", "abged", "abgcd", "fgbc", "afgcd", "afgedc", "abc", "abcdefg", "abcdfg"]


def horizontal(yc):
    x0, x1, t = T / 2, W - T / 2, T
    return [(x0 + t / 2, yc), (x0 + t, yc - t / 2), (x1 - t, yc - t / 2), (x1 - t / 2, yc),
            (x1 - t, yc + t / 2), (x0 + t, yc + t / 2)]


def vertical(xc, y0, y1):
    t = T
    return [(xc, y0 + t / 2), (xc + t / 2, y0 + t), (xc + t / 2, y1 - t), (xc, y1 - t / 2),
            (xc - t / 2, y1 - t), (xc - t / 2, y0 + t)]


def segment(name):
    top, mid, bottom = T / 2, H / 2, H - T / 2
    left, right = T / 2, W - T / 2
    return {
        "a": horizontal(top), "g": horizontal(mid), "d": horizontal(bottom),
        "f": vertical(left, top, mid), "b": vertical(right, top, mid),
        "e": vertical(left, mid, bottom), "c": vertical(right, mid, bottom),
    }[name]


def lean(points, slant):
    return [(x + (H - y) * slant, y) for x, y in points]


def number(v):
    text = "%.3f" % v
    return text.rstrip("0").rstrip(".") if "." in text else text


def path_of(polygons):
    parts = []
    for polygon in polygons:
        parts.append("M" + " L".join("%s,%s" % (number(x), number(y)) for x, y in polygon) + " Z")
    return " ".join(parts)


def svg(body, width, height):
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<svg xmlns="http://www.w3.org/2000/svg" width="%s" height="%s" viewBox="0 0 %s %s">\n%s</svg>\n'
            % (number(width), number(height), number(width), number(height), body))


def main():
    folder = os.path.dirname(os.path.abspath(__file__))
    for style, slant in (("n", 0.0), ("i", SLANT)):
        width = W + H * slant
        for digit, names in enumerate(DIGITS):
            polygons = [lean(segment(name), slant) for name in names]
            xs = [x for polygon in polygons for x, _ in polygon]
            # An unpainted stroke from the top to the bottom of the cell at the glyph's left
            # edge makes every digit's box the full cell height.
            left = min(xs)
            body = ('  <path d="M%s,0 L%s,%s" fill="none" stroke="none"/>\n'
                    '  <path d="%s" fill="#000000"/>\n'
                    % (number(left), number(left), number(H), path_of(polygons)))
            with open(os.path.join(folder, "digit_%s%d.svg" % (style, digit)), "w") as out:
                out.write(svg(body, width, H))
        # The point: a square leaning as the digits do.
        dot = [(x + (T - y) * slant, y) for x, y in ((0, 0), (T, 0), (T, T), (0, T))]
        body = '  <path d="%s" fill="#000000"/>\n' % path_of([dot])
        with open(os.path.join(folder, "digit_%sdot.svg" % style), "w") as out:
            out.write(svg(body, T + T * slant, T))


if __name__ == "__main__":
    main()
