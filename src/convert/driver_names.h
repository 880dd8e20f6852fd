// With -m: the names by which the PDF drivers (pdfTeX, dvipdfmx) find the glyph of each code,
// for the companion encoding file, and the font's PostScript name for its map line.
#pragma once

#include "base/encoding.h"
#include "convert/conversion.h"

namespace orvale {

// Fills the companion's names after the codes have found their glyphs. A code's name is the
// first of these that applies, so that both drivers find the glyph (they look names up in post or
// in the CFF charset, pdfTeX uniXXXX in the (3,1) or (0,3) format-4 map) and turn the name into
// Unicode for the text of the page:
//   the encoding's name, when the code found its glyph by it and it resolves to Unicode;
//   the font's own name for the glyph, when no glyph before has it and it resolves to Unicode;
//   uniXXXX of the character the code was found through, when the format-4 map gives the glyph
//     (not in a CFF font with glyph names, whose glyphs the drivers find by those names only);
//   the encoding's or the font's own name as above, without Unicode;
//   for a glyph the layout tables chose (a feature's substitute, a ligature's glyph), index<N>
//     of its glyph number, which pdfTeX finds and dvipdfmx does not, with one warning;
//   none (.notdef in the companion encoding), counted in one warning.
// Also whether the map line embeds the whole font (PostScript outlines).
void findDriverNames(Workspace& work, const Encoding& encoding, CompanionNames& companion);

}  // namespace orvale
