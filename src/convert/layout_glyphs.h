// The glyphs that the layout tables choose for the codes in the encoding road, after the codes
// have found their glyphs by name and before the metrics of those glyphs are read: the
// substitutions of the features of -f, then the glyphs of GSUB ligatures that codes' names stand
// for, then the ligature rules among the glyphs the codes end up with.
#pragma once

#include <cstdint>

#include "convert/workspace.h"

namespace orvale {

// Reads GDEF and GSUB for the codes' glyphs (GSUB through its row, readGsubGlyphs), warns once
// for each feature of -f that the font lacks, and writes the progress line of the glyphs the
// encoding names that the font lacks. Returns 0, or -1 after the message.
std::int16_t chooseLayoutGlyphs(Workspace& work);

// The reader of the GSUB row: every code's glyph through the substitutions of the features of
// -f; then a code whose name stands for the characters of a GSUB `liga' ligature of glyphs that
// have codes (fi for f i, f_f_i for f f i) takes the ligature's glyph when no code has it, the
// first ligature a shaper would apply to those characters deciding; then the ligature rules
// among the codes' glyphs for the LIGTABLE. A code that changes glyph is found kFoundByLayout.
std::int16_t readGsubGlyphs(Workspace& work);

}  // namespace orvale
