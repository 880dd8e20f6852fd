// The LIGTABLE of the encoding road: the ligatures of the encoding's LIGKERN statements and of
// the font, and every kern of the font between codes, within what a TFM file can hold.
#pragma once

#include <cstdint>

#include "base/encoding.h"
#include "base/font_job.h"
#include "pl/kern_pairs.h"

namespace orvale {

// A ligature that a table of the font gives (GSUB): the first glyph followed by the second
// becomes the result.
struct GlyphLigature {
  std::uint16_t first;
  std::uint16_t second;
  std::uint16_t result;
};

// What a TFM file holds at most (pltotf's limits): fewer than 32,768 words in all, and at
// most 5,000 different kern amounts.
constexpr int kTfmWordLimit = 32767;
constexpr int kTfmKernAmountLimit = 5000;
// The words of a TFM file besides its lig/kern steps and kern amounts, counted high: the
// lengths (6), the header (18), 256 characters, 256 widths, 16 heights, 16 depths, 64 italic
// corrections, 7 parameters, an indirection step for each of 257 labels, and 2 boundary steps.
constexpr int kTfmOtherWords = 6 + 18 + 256 + 256 + 16 + 16 + 64 + 7 + 257 + 2;

// Writes the BOUNDARYCHAR line (when the encoding sets one) and the LIGTABLE: for each left
// code in ascending order (the left boundary first), its LIG lines in the order of the LIGKERN
// statements and then of the font's ligatures, the first rule for a pair acting alone; then
// its KRN lines in ascending right code. Kerns come from the source (may be null), the first
// nonzero pair for two codes winning, less the encoding's kern removals and less the pairs that
// have a LIG. When the TFM file could not hold them all, the weakest kerns are left out with one
// warning. The codes of a glyph come from job.codesByGlyph.
void writeEncodedLigTable(FontJob& job, const Encoding& encoding, KernPairSource* kerns,
                          const GlyphLigature* ligatures, int ligatureCount);

}  // namespace orvale
