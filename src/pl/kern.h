// The font's pair kerning as a PL LIGTABLE.
#pragma once

#include <cstdint>

#include "ttf/font_job.h"

namespace orvale {

// One kerning entry of the sorted mode: a pair's left glyph, one code mapped to its right glyph.
struct KernEntry {
  std::uint16_t leftGlyph;
  std::int16_t rightCode;
  std::int16_t value;
};

// The reader of the kern row; writes the LIGTABLE of the first format-0 subtable.
std::int16_t readKernTable(std::uint32_t tableOffset, FontJob& job);

// Writes a KRN line for every code mapped to rightGlyph (through the chains of codes by glyph that
// readKernTable builds first); returns the number of lines written.
int writeKernLines(std::uint16_t rightGlyph, std::int16_t value, FontJob& job);

class PlWriter;
// The same, into a writer that collects the PL text.
int writeKernLinesTo(PlWriter& out, std::uint16_t rightGlyph, std::int16_t value, FontJob& job);

}  // namespace orvale
