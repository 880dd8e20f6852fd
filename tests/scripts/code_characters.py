#!/usr/bin/python3
"""The glyph and a character of every code of a TeX encoding in a font, found with fontTools.

Usage: code_characters.py FONT ENC

The glyphs as encoding_glyphs.py finds them; for each, a character that the font's cmap maps to
that glyph (the one the name stands for when it does, else the smallest), so that a shaper can be
given the text of two codes. One record a line:

  code CODE NAME GLYPH CHARACTER   (CHARACTER -1: no character has the glyph)
  remove LEFTNAME RIGHTNAME      (a kern removal of the encoding, a name or *)
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import encoding_glyphs  # noqa: E402
from fontTools.ttLib import TTFont  # noqa: E402


def main():
    if len(sys.argv) != 3:
        encoding_glyphs.fail("usage: code_characters.py FONT ENC")
    font = TTFont(sys.argv[1])
    names, statements = encoding_glyphs.read_encoding(sys.argv[2])
    found = encoding_glyphs.find_glyphs(font, names)
    characters_of_glyph = {}
    for character, glyph_name in sorted(font.getBestCmap().items()):
        characters_of_glyph.setdefault(font.getGlyphID(glyph_name), []).append(character)
    out = []
    for code, (glyph, _) in sorted(found.items()):
        have = characters_of_glyph.get(glyph, [])
        wanted = [c for c in encoding_glyphs.characters_of(names[code]) if c in have]
        character = wanted[0] if wanted else (have[0] if have else -1)
        out.append("code %d %s %d %d" % (code, names[code], glyph, character))
    for words in statements:
        if len(words) == 3 and words[1] == "{}":
            out.append("remove %s %s" % (words[0], words[2]))
    print("\n".join(out))


if __name__ == "__main__":
    main()
