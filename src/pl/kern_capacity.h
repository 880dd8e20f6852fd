// The kerns of the encoded LIGTABLE that a TFM file can hold: when they do not all fit, the
// strongest are kept, found by counting rather than by sorting.
#pragma once

#include <cstdint>

namespace orvale {

struct KernLine {
  std::uint8_t left;
  std::uint8_t right;
  std::int16_t value;
};

// One bit for each kern amount in font units (offset by 32768). All clear between two calls.
using AmountBits = std::uint64_t[65536 / 64];

struct KernFit {
  int kept;           // the lines kept
  int leftOutAmount;  // the magnitude of the strongest line left out (0 when all are kept)
};

// The lines come in ascending code pairs. Keeps the strongest lines (by magnitude, the smaller
// code pair first among equals) that fit with their distinct amounts into wordsLeft words and at
// most amountLimit amounts, as many as fit, and moves them to the front in ascending code pairs.
// seen is clear on entry and on return.
KernFit fitKerns(KernLine* lines, int count, int wordsLeft, int amountLimit, AmountBits& seen);

}  // namespace orvale
