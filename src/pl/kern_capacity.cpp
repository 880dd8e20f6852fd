#include "pl/kern_capacity.h"

#include <cstring>

namespace orvale {

namespace {

int magnitude(const KernLine& line) { return line.value < 0 ? -line.value : line.value; }

// What the kept lines take so far.
struct Taken {
  int lines;
  int amounts;
};

// Adds a group of lines with its new amounts when it fits on top of what is taken.
bool takeIfFits(Taken& taken, int lines, int amounts, int wordsLeft, int amountLimit) {
  if (taken.lines + lines + taken.amounts + amounts > wordsLeft ||
      taken.amounts + amounts > amountLimit) {
    return false;
  }
  taken.lines += lines;
  taken.amounts += amounts;
  return true;
}

// Magnitudes run from 1 to 32768; they are grouped by their high byte, then by their low byte.
constexpr int kHighGroups = 32768 / 256 + 1;

}  // namespace

// The kept lines are the strongest in the order of magnitude, so what fits is the lines above a
// cut magnitude and the first few lines at it. Going down the magnitudes, group after group is
// taken while it fits: first groups of 256 magnitudes, then within the group where the room ends
// single magnitudes (a magnitude has at most two amounts, its positive and its negative one), then
// at the cut magnitude line by line in code order, up to the first that does not fit.
KernFit fitKerns(KernLine* lines, int count, int wordsLeft, int amountLimit, AmountBits& seen) {
  // Clearing the bits one by one would cost more than clearing them all (8 KiB).
  int amounts = 0;
  for (int i = 0; i < count; ++i) amounts += markAmount(seen, lines[i].value) ? 1 : 0;
  std::memset(seen, 0, sizeof seen);
  if (count + amounts <= wordsLeft && amounts <= amountLimit) return KernFit{count, 0};

  int linesOfHigh[kHighGroups] = {};
  int amountsOfHigh[kHighGroups] = {};  // each amount counted at its first line
  for (int i = 0; i < count; ++i) {
    const int high = magnitude(lines[i]) / 256;
    ++linesOfHigh[high];
    if (markAmount(seen, lines[i].value)) ++amountsOfHigh[high];
  }
  std::memset(seen, 0, sizeof seen);

  Taken taken{0, 0};
  int high = kHighGroups - 1;
  while (high > 0 &&
         takeIfFits(taken, linesOfHigh[high], amountsOfHigh[high], wordsLeft, amountLimit)) {
    --high;
  }
  int linesOfLow[256] = {};
  std::uint64_t positive[4] = {};
  std::uint64_t negative[4] = {};
  for (int i = 0; i < count; ++i) {
    const int size = magnitude(lines[i]);
    if (size / 256 != high) continue;
    const int low = size % 256;
    ++linesOfLow[low];
    (lines[i].value > 0 ? positive : negative)[low / 64] |= std::uint64_t{1} << (low % 64);
  }
  int low = 255;
  for (; low > 0; --low) {
    const int lowAmounts = static_cast<int>(((positive[low / 64] >> (low % 64)) & 1) +
                                            ((negative[low / 64] >> (low % 64)) & 1));
    if (!takeIfFits(taken, linesOfLow[low], lowAmounts, wordsLeft, amountLimit)) break;
  }
  const int cut = high * 256 + low;
  bool positiveTaken = false;
  bool negativeTaken = false;
  bool full = false;  // a line at the cut did not fit: no later one is taken
  int kept = 0;
  for (int i = 0; i < count; ++i) {
    const int size = magnitude(lines[i]);
    if (size < cut) continue;
    if (size == cut) {
      bool& amountTaken = lines[i].value > 0 ? positiveTaken : negativeTaken;
      full = full || !takeIfFits(taken, 1, amountTaken ? 0 : 1, wordsLeft, amountLimit);
      if (full) continue;
      amountTaken = true;
    }
    lines[kept++] = lines[i];
  }
  return KernFit{kept, cut};
}

}  // namespace orvale
