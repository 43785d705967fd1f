#!/usr/bin/env python3
"""Prints the outline of a line of text as an SVG path, for artwork that must
look the same wherever it is rendered (no font lookup at build time).

    outline_text.py FONT.ttf TEXT LEFT BASELINE WIDTH

The text is set on the baseline from LEFT and scaled to WIDTH user units
(its height follows). Needs python3-fonttools; only the artwork's author
runs it, the build does not.
"""
import sys

from fontTools.pens.svgPathPen import SVGPathPen
from fontTools.pens.transformPen import TransformPen
from fontTools.ttLib import TTFont


def outline(font_path, text, left, baseline, width):
    font = TTFont(font_path)
    glyphs = font.getGlyphSet()
    cmap = font.getBestCmap()
    names = [cmap[ord(ch)] for ch in text]
    # Ink from the first glyph's left edge to the last one's right edge.
    advance = 0
    ink_left = ink_right = None
    bounds = font["glyf"]
    for name in names:
        g = bounds[name]
        if g.numberOfContours:
            lo, hi = advance + g.xMin, advance + g.xMax
            ink_left = lo if ink_left is None else min(ink_left, lo)
            ink_right = hi if ink_right is None else max(ink_right, hi)
        advance += glyphs[name].width
    scale = width / (ink_right - ink_left)
    pen = SVGPathPen(glyphs, ntos=lambda v: ("%.2f" % v).rstrip("0").rstrip("."))
    x = 0
    for name in names:
        # Font units, y up, to user units, y down.
        transform = (scale, 0, 0, -scale, left + (x - ink_left) * scale, baseline)
        glyphs[name].draw(TransformPen(pen, transform))
        x += glyphs[name].width
    return pen.getCommands(), bounds[cmap[ord("H")]].yMax * scale


if __name__ == "__main__":
    if len(sys.argv) != 6:
        sys.exit(__doc__)
    path, cap = outline(sys.argv[1], sys.argv[2], float(sys.argv[3]), float(sys.argv[4]), float(sys.argv[5]))
    sys.stderr.write("cap height %.2f\n" % cap)
    print(path)
