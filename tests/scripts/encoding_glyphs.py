#!/usr/bin/python3
"""What a TeX encoding file gives in a TrueType font, found with fontTools.

Usage: encoding_glyphs.py FONT.ttf FILE.enc

For every code of the encoding whose name is not .notdef, the glyph it takes: the first glyph
whose post name (format 1.0 or 2.0) is the name; else, for a name without "." and "_", the glyph
of its character in the preferred Unicode subtable of the cmap. Then the kerning pairs of the
first format-0 subtable of the kern table between glyphs that have codes, the kern removals of
the encoding's LIGKERN comments and its ligatures. One record a line:

  unitsPerEm UNITS
  code CODE NAME GLYPH RULE ADVANCE YMAX YMIN   (GLYPH -1, RULE none and zeros: no glyph)
  kern LEFTGLYPH RIGHTGLYPH VALUE               (the first nonzero pair of two glyphs)
  boundary CODE                                 (when the encoding sets the boundary character)
  remove LEFTNAME RIGHTNAME                     (a name or *)
  lig LEFTCODE RIGHTCODE OPERATION RESULTCODE   (every code of each input name; left 256 is
                                                the left boundary)
"""

import re
import struct
import sys

from fontTools import agl
from fontTools.ttLib import TTFont

# Names of TeX's encodings that the glyph list maps elsewhere or not at all: tried after it.
TEX_NAMES = {
    "compwordmark": 0x200C,
    "cwm": 0x200C,
    "dotlessj": 0x0237,
    "visiblespace": 0x2423,
}

# The Unicode subtables of the cmap, best first: (platform, encoding, format) of each rank.
PAIRS = [(3, 10), (0, 4), (0, 6), (3, 1), (0, 3), (0, 2), (0, 1), (0, 0)]
RANKS = [
    [(3, 10, 12)],
    [(0, 4, 12), (0, 6, 12)],
    [(3, 1, 4)],
    [(0, 3, 4), (0, 2, 4), (0, 1, 4), (0, 0, 4)],
    [pair + (6,) for pair in PAIRS],
]

# The label of the left boundary's ligatures, after the 256 codes.
BOUNDARY_LABEL = 256

# The LIGKERN ligature operators and the PL steps they make.
OPERATIONS = {
    "=:": "LIG",
    "|=:": "/LIG",
    "|=:>": "/LIG>",
    "=:|": "LIG/",
    "=:|>": "LIG/>",
    "|=:|": "/LIG/",
    "|=:|>": "/LIG/>",
    "|=:|>>": "/LIG/>>",
}


def fail(message):
    sys.exit("encoding_glyphs.py: " + message)


def read_encoding(path):
    """The 256 names of the /Name [ ... ] vector, and the LIGKERN statements of the comments."""
    with open(path, encoding="latin-1") as file:
        text = file.read()
    statements = []
    lines = text.splitlines()
    for line in lines:
        if "%" not in line:
            continue
        comment = line[line.index("%") + 1:].lstrip(" \t")
        words = comment.split(None, 1)
        if not words or words[0] != "LIGKERN":
            continue
        pieces = (words[1] if len(words) > 1 else "").split(";")
        if pieces[-1].strip():
            fail("a LIGKERN statement without its ';': " + line)
        statements += [piece.split() for piece in pieces[:-1] if piece.split()]
    code_text = "\n".join(line.split("%", 1)[0] for line in lines)
    tokens = re.findall(r"/[^\s/\[\]{}()<>]*|\[|\]|\S+", code_text)
    if len(tokens) < 259 or not tokens[0].startswith("/") or tokens[1] != "[":
        fail("no /Name [ at the start of " + path)
    names = tokens[2:258]
    if tokens[258] != "]" or not all(name.startswith("/") and len(name) > 1 for name in names):
        fail("the vector of " + path + " does not hold 256 names")
    return [name[1:] for name in names], statements


def unicode_subtable(font):
    tables = font["cmap"].tables
    for rank in RANKS:
        for table in tables:
            if (table.platformID, table.platEncID, table.format) in rank:
                return table
    return None


def characters_of(name):
    """The code points a name stands for, in the order they are tried."""
    if "." in name or "_" in name:
        return []
    text = agl.toUnicode(name)
    if len(text) > 1:
        return []  # a sequence of characters is no one glyph's
    found = [ord(text)] if text else []
    if name in TEX_NAMES:
        found.append(TEX_NAMES[name])
    return found


def post_names(font):
    """The post name of every glyph, as the table holds it; for a font with PostScript outlines
    whose post table names nothing, the names of its CFF charset; else None."""
    post = font["post"]
    if post.formatType not in (1.0, 2.0):
        if "CFF " in font and not hasattr(font["CFF "].cff.topDictIndex[0], "ROS"):
            return font.getGlyphOrder()  # a CID-keyed font has no names
        return None
    # fontTools makes the names unique ("a#1"); its mapping gives the names back as stored.
    return [post.mapping.get(name, name) for name in post.glyphOrder]


def find_glyphs(font, names):
    glyph_count = font["maxp"].numGlyphs
    own = post_names(font)
    first_by_name = {}
    for glyph, name in enumerate(own or []):
        first_by_name.setdefault(name, glyph)
    subtable = unicode_subtable(font)
    found = {}
    for code, name in enumerate(names):
        if name == ".notdef":
            continue
        if name in first_by_name:
            found[code] = (first_by_name[name], "post")
            continue
        for character in characters_of(name):
            glyph_name = subtable.cmap.get(character) if subtable else None
            if glyph_name is None:
                continue
            glyph = font.getGlyphID(glyph_name)
            if 0 < glyph < glyph_count:
                found[code] = (glyph, "cmap")
                break
    return found


def kern_pairs(font):
    """The pairs of the first format-0 subtable of the kern table (16-bit headers), in order.

    kern: 0 version, 2 nTables; a subtable: 0 version, 2 length, 4 coverage (format in the
    high byte); format 0: 6 nPairs, 8 searchRange, 10 entrySelector, 12 rangeShift,
    14 nPairs * (left, right, int16 value).
    """
    if "kern" not in font:
        return []
    data = font.reader["kern"]
    _, tables = struct.unpack_from(">HH", data, 0)
    at = 4
    for _ in range(tables):
        _, length, coverage = struct.unpack_from(">HHH", data, at)
        if coverage >> 8 == 0:
            (count,) = struct.unpack_from(">H", data, at + 6)
            return [struct.unpack_from(">HHh", data, at + 14 + 6 * i) for i in range(count)]
        at += length
    return []


def check_kern_pairs(font, pairs):
    """fontTools' own reading of the subtable keeps the last value of each pair: it must agree."""
    if not pairs:
        return
    table = next(t for t in font["kern"].kernTables if t.format == 0)
    order = font.getGlyphOrder()
    last = {(order[left], order[right]): value for left, right, value in pairs}
    if last != table.kernTable:
        fail("the kern pairs read here differ from those fontTools reads")


def main():
    if len(sys.argv) != 3:
        fail("usage: encoding_glyphs.py FONT.ttf FILE.enc")
    font = TTFont(sys.argv[1])
    names, statements = read_encoding(sys.argv[2])
    found = find_glyphs(font, names)
    order = font.getGlyphOrder()
    hmtx = font["hmtx"]
    glyf = font["glyf"]

    out = ["unitsPerEm %d" % font["head"].unitsPerEm]
    for code, name in enumerate(names):
        if name == ".notdef":
            continue
        if code not in found:
            out.append("code %d %s -1 none 0 0 0" % (code, name))
            continue
        glyph, rule = found[code]
        outline = glyf[order[glyph]]
        top = getattr(outline, "yMax", 0) if outline.numberOfContours != 0 else 0
        bottom = getattr(outline, "yMin", 0) if outline.numberOfContours != 0 else 0
        out.append("code %d %s %d %s %d %d %d" % (code, name, glyph, rule,
                                                  hmtx[order[glyph]][0], top, bottom))

    pairs = kern_pairs(font)
    check_kern_pairs(font, pairs)
    coded = {glyph for glyph, _ in found.values()}
    taken = set()
    for left, right, value in pairs:
        if value == 0 or left not in coded or right not in coded or (left, right) in taken:
            continue
        taken.add((left, right))
        out.append("kern %d %d %d" % (left, right, value))

    codes_of = {}
    for code, name in enumerate(names):
        codes_of.setdefault(name, []).append(code)
    boundary = -1
    for words in statements:
        if len(words) == 3 and words[0] == "||" and words[1] == "=":
            boundary = int(words[2]) if words[2].isdigit() else codes_of[words[2]][0]
    if boundary >= 0:
        out.append("boundary %d" % boundary)

    ligated = set()
    for words in statements:
        if len(words) == 3 and words[1] == "=":
            continue
        if len(words) == 3 and words[1] == "{}":
            out.append("remove %s %s" % (words[0], words[2]))
            continue
        if len(words) != 4 or words[2] not in OPERATIONS:
            fail("unknown LIGKERN statement: " + " ".join(words))
        left, right, operation, result = words
        # A ligature acts only when its names are in the encoding and have glyphs; "||" on the
        # left is the left boundary, on the right the boundary character.
        names_used = [name for name in (left, right, result) if name != "||"]
        if not all(name in codes_of and codes_of[name][0] in found for name in names_used):
            continue
        if right == "||" and boundary < 0:
            continue
        lefts = [BOUNDARY_LABEL] if left == "||" else codes_of[left]
        rights = [boundary] if right == "||" else codes_of[right]
        for left_code in lefts:
            for right_code in rights:
                if (left_code, right_code) in ligated:
                    continue  # the first rule for a pair acts alone
                ligated.add((left_code, right_code))
                out.append("lig %d %d %s %d" % (left_code, right_code, OPERATIONS[operation],
                                                codes_of[result][0]))
    print("\n".join(out))


if __name__ == "__main__":
    main()
