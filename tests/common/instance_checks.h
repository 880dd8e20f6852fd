// Checks of conversions at instances of variable fonts against fontTools: each code's advance and
// vertical bounds at a location (tests/scripts/instance_codes.py), compared with a PL file.
#pragma once

#include <hb.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "base/settings.h"
#include "code_characters.h"
#include "pl_file.h"

namespace instcheck {

// The encoding that names the characters U+0041 on (uni0041, ...) at codes 0x41 on, one for each
// glyph after .notdef of a built variable font (whose Unicode map gives glyph g to U+0040 + g).
std::string builtFontEncoding(int glyphCount);

// The -x settings of a location given as "wght=700,wdth=90".
void setLocation(orvale::Settings& settings, const std::string& location);

struct CodeMetrics {
  int glyph;
  int advance;
  int yMax;
  int yMin;
};
// post's and OS/2's values of the instancer's font (TrueType outlines only).
struct FontValues {
  bool known = false;
  double italicAngle = 0;
  int weightClass = 0;
  int widthClass = 0;
  int underlinePosition = 0;
  int underlineThickness = 0;
};
struct FontToolsCodes {
  std::string error;
  int unitsPerEm = 0;
  std::map<int, CodeMetrics> codes;
  FontValues font;
};
// What fontTools gives at the location for the font and the encoding file.
FontToolsCodes fontToolsCodes(const std::filesystem::path& font,
                              const std::filesystem::path& encoding, const std::string& location);

// Every code of fontTools' list against the PL's CHARACTER entry, as the PL writes the values
// (seven decimals of the value over unitsPerEm, a height only above 0, a depth only below):
// the differences, and the codes compared.
std::vector<std::string> characterDifferences(const plfile::PlFile& pl,
                                              const FontToolsCodes& expected, int& compared);

// Every pair of codes with characters (tests/scripts/code_characters.py), shaped by HarfBuzz's
// font as two characters of text with only `kern' on, against the PL's kern for the pair (pairs
// the PL ligates or the encoding's LIGKERN removes left out): the first glyph's advance less its
// own is the kern.
struct KernAgreement {
  int compared = 0;
  int agreeing = 0;
  int kerned = 0;         // pairs HarfBuzz kerns
  int notComparable = 0;  // pairs HarfBuzz takes other glyphs for
  std::vector<std::string> problems;
};
KernAgreement kernsAgainstHarfBuzz(const plfile::PlFile& pl, hb_font_t* font,
                                   const std::filesystem::path& fontFile,
                                   const std::filesystem::path& encoding);
// The same with fontTools' codes already read.
KernAgreement kernsAgainstHarfBuzz(const plfile::PlFile& pl, hb_font_t* font,
                                   const oracle::CodeCharacters& expected);

}  // namespace instcheck
