// The LIGTABLE of the encoding road: the ligatures of the encoding's LIGKERN statements and of
// the font, and every kern of the font between codes, within what a TFM file can hold.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/encoding.h"
#include "base/font_job.h"
#include "pl/kern_capacity.h"
#include "pl/kern_pairs.h"

namespace orvale {

// A ligature that a table of the font gives (GSUB): the first glyph followed by the second
// becomes the result.
struct GlyphLigature {
  std::uint16_t first;
  std::uint16_t second;
  std::uint16_t result;
};

// The left boundary has a row of its own after the 256 codes.
constexpr int kBoundaryRow = kCodeCount;
constexpr int kLeftRows = kCodeCount + 1;

// The steps that the statements and the font's ligatures can give: every statement at a few
// codes, every font ligature at a few code pairs.
constexpr int kLigStepMax = 16384;

struct LigStep {
  std::int16_t left;   // a code, or kBoundaryRow
  std::uint8_t right;  // a code (the boundary character's for the right boundary)
  std::uint8_t result;
  LigatureOp op;
  std::int16_t statement;  // the LIGKERN statement it comes from, or -1 for the font's
  bool dropped;            // left out: it would make TeX loop
};

// One row of bits per left code, one bit per right code.
using PairBits = std::uint64_t[kCodeCount / 64];

// The steps and kerns of one encoded LIGTABLE.
struct EncodedLigTables {
  LigStep steps[kLigStepMax];  // in the order the rules come
  int stepCount;
  LigStep stepsByLeft[kLigStepMax];
  int leftStart[kLeftRows + 1];
  PairBits ligated[kLeftRows];                     // the pairs that have a LIG
  std::int16_t stepOfPair[kLeftRows][kCodeCount];  // the loop check's: see stepAt
  PairBits kerned[kCodeCount];                     // the pairs that have a kern
  // The kerns of a left code, in a row given to it when its first kern comes, so that a font
  // whose kerns start at few codes touches few pages.
  std::int16_t kernRowOf[kCodeCount];  // -1: no row yet
  int kernRowCount;
  std::int16_t kern[kCodeCount][kCodeCount];
  KernLine kernLines[kCodeCount * kCodeCount];
  int kernLineCount;
  AmountBits amountSeen;  // the kern amounts seen; clear between two conversions
};

// The end of each kern amount's KRN line, "-0.0390625)" and the line end, kept for the amounts
// seen last: a font has few distinct amounts and writes each of them many times. A slot for each
// value of the amount's low 9 bits (12 KiB in all); a slot holds a text of this table only when
// it has the table's generation, which each LIGTABLE counts up, so that no slot is cleared.
constexpr std::size_t kAmountTextSize = 16;  // "-15.9999990)" and the line end, at most
constexpr int kAmountSlots = 512;
struct AmountText {
  std::uint32_t generation;
  std::int16_t value;
  std::uint8_t length;
  bool beyond;  // the amount lies beyond what a TFM file holds; the text has the bound
  char text[kAmountTextSize];
};
struct AmountTexts {
  std::uint16_t unitsPerEm;
  std::uint32_t generation;
  AmountText slots[kAmountSlots];
};

// What writeEncodedLigTable works in. Large (about 0.9 MiB): it lives in the conversion's
// workspace.
struct EncodedLigTableWork {
  EncodedLigTables tables;
  AmountTexts amounts;
};

// Writes the BOUNDARYCHAR line (when the encoding sets one) and the LIGTABLE: for each left
// code in ascending order (the left boundary first), its LIG lines in the order of the LIGKERN
// statements and then of the font's ligatures, the first rule for a pair acting alone; then
// its KRN lines in ascending right code. Kerns come from the source (may be null), the first
// nonzero pair for two codes winning, less the encoding's kern removals and less the pairs that
// have a LIG. When the TFM file could not hold them all, the weakest kerns are left out with one
// warning. The codes of a glyph come from job.codesByGlyph; the tables are made in work.
void writeEncodedLigTable(FontJob& job, const Encoding& encoding, KernPairSource* kerns,
                          const GlyphLigature* ligatures, int ligatureCount,
                          EncodedLigTableWork& work);

}  // namespace orvale
