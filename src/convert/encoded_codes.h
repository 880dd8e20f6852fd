// The glyph of each code in the encoding road: the font's own glyph names first (post, or the
// CFF charset), then the Unicode map through the character a name stands for.
#pragma once

#include <cstdint>

#include "convert/workspace.h"

namespace orvale {

// The encoding road's character map, after its version: says which Unicode map and encoding are
// used (under -i), finds the glyph of the word space (job.spaceFound, job.spaceGlyph: U+0020
// through the Unicode map, else the glyph named space), then the glyph of every code below
// charCount with a name, by the font's names (post, else the charset of the CFF table) and then
// through the Unicode map. Returns 0, or -1 after the message when no code found one.
std::int16_t readEncodedCmap(Workspace& work);

// The progress line that counts the codes whose names found no glyph, and under -i a comment
// naming each, once the layout tables have had their say (a code may take a ligature's glyph).
void reportMissingGlyphs(FontJob& job);

}  // namespace orvale
