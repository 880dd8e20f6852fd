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

// Sets the amount's bit; returns whether it was clear.
inline bool markAmount(AmountBits& seen, std::int16_t value) {
  const auto index = static_cast<std::uint32_t>(value + 32768);
  const std::uint64_t bit = std::uint64_t{1} << (index % 64);
  const bool fresh = (seen[index / 64] & bit) == 0;
  seen[index / 64] |= bit;
  return fresh;
}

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
