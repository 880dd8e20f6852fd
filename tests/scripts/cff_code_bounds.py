#!/usr/bin/python3
"""The glyph of every code of a TeX encoding in an OpenType font with PostScript outlines, with its
advance and its exact vertical bounds, found with fontTools.

Usage: cff_code_bounds.py FONT.otf FILE.enc

The glyphs as encoding_glyphs.py finds them (CFF charset names when post has none). The bounds
come from fontTools' BoundsPen (curve extremes, not control points) in font units, rounded
outward to whole units, a bound within 1/1024 of a unit of a whole number counting as that
number; a glyph that draws nothing has none. One record a line:

  unitsPerEm UNITS
  code CODE GLYPH ADVANCE YMAX YMIN OUTLINE   (OUTLINE 1 or 0)
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import encoding_glyphs  # noqa: E402
from fontTools.pens.boundsPen import BoundsPen  # noqa: E402
from fontTools.ttLib import TTFont  # noqa: E402


def rounded(value, maximum):
    nearest = round(value)
    if abs(value - nearest) <= 1.0 / 1024:
        return int(nearest)
    return int(math.ceil(value) if maximum else math.floor(value))


def main():
    if len(sys.argv) != 3:
        encoding_glyphs.fail("usage: cff_code_bounds.py FONT.otf FILE.enc")
    font = TTFont(sys.argv[1])
    names, _ = encoding_glyphs.read_encoding(sys.argv[2])
    found = encoding_glyphs.find_glyphs(font, names)
    order = font.getGlyphOrder()
    glyphs = font.getGlyphSet()
    hmtx = font["hmtx"]
    # The FontMatrix maps charstring units to the em; the bounds are wanted in font units.
    matrix = font["CFF "].cff.topDictIndex[0].FontMatrix
    units = font["head"].unitsPerEm
    if list(matrix[1:3]) != [0, 0] or list(matrix[4:]) != [0, 0] or matrix[0] != matrix[3]:
        encoding_glyphs.fail("a FontMatrix with skew or offset: not for this script")
    scale = matrix[3] * units
    out = ["unitsPerEm %d" % units]
    for code, (glyph, _) in sorted(found.items()):
        pen = BoundsPen(glyphs)
        glyphs[order[glyph]].draw(pen)
        if pen.bounds is None:
            out.append("code %d %d %d 0 0 0" % (code, glyph, hmtx[order[glyph]][0]))
            continue
        _, y_min, _, y_max = pen.bounds
        out.append("code %d %d %d %d %d 1" % (code, glyph, hmtx[order[glyph]][0],
                                              rounded(y_max * scale, True),
                                              rounded(y_min * scale, False)))
    print("\n".join(out))


if __name__ == "__main__":
    main()
