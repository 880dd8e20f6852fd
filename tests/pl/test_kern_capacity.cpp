// The kerns a TFM file can hold, chosen by counting: the same lines as sorting them all by
// strength, taking them while they fit, and sorting the kept ones back by code pair.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "pl/kern_capacity.h"

namespace {

using orvale::KernLine;

int magnitude(const KernLine& line) { return line.value < 0 ? -line.value : line.value; }

// The lines kept by sorting, and the magnitude of the strongest left out (0: none).
std::vector<KernLine> sortedChoice(std::vector<KernLine> lines, int wordsLeft, int amountLimit,
                                   int& leftOut) {
  const auto byPair = [](const KernLine& a, const KernLine& b) {
    return a.left != b.left ? a.left < b.left : a.right < b.right;
  };
  std::sort(lines.begin(), lines.end(), [&](const KernLine& a, const KernLine& b) {
    if (magnitude(a) != magnitude(b)) return magnitude(a) > magnitude(b);
    return byPair(a, b);
  });
  std::vector<bool> seen(65536);
  int size = 0;  // distinct amounts kept
  std::size_t kept = 0;
  for (; kept < lines.size(); ++kept) {
    const auto index = static_cast<std::size_t>(lines[kept].value + 32768);
    const int more = seen[index] ? 0 : 1;
    if (static_cast<int>(kept) + 1 + size + more > wordsLeft || size + more > amountLimit) break;
    seen[index] = true;
    size += more;
  }
  leftOut = kept < lines.size() ? magnitude(lines[kept]) : 0;
  lines.resize(kept);
  std::sort(lines.begin(), lines.end(), byPair);
  return lines;
}

struct Spread {
  const char* name;
  int low;  // amounts from low to high, both included
  int high;
};

TEST(KernCapacity, CountingKeepsWhatSortingKeeps) {
  // Few amounts (ties at every cut), many, one sign or both, the extremes of int16.
  const std::vector<Spread> spreads = {
      {"one amount", -40, -40},         {"two amounts of one magnitude", -1, 1},
      {"few, both signs", -12, 12},     {"hundreds, negative", -700, -1},
      {"thousands, both", -9000, 9000}, {"the whole range", -32768, 32767},
      {"near the top", 32000, 32767},   {"the lowest only", -32768, -32700},
  };
  std::mt19937 random(2027);
  alignas(8) static orvale::AmountBits seen{};
  for (const Spread& spread : spreads) {
    for (const int count : {0, 1, 500, 33000, 65536}) {
      for (const auto& [wordsLeft, amountLimit] : {std::pair{31869, 5000}, std::pair{15000, 5000},
                                                   std::pair{31869, 3}, std::pair{1, 5000}}) {
        SCOPED_TRACE(std::string(spread.name) + ", " + std::to_string(count) + " lines, " +
                     std::to_string(wordsLeft) + " words, " + std::to_string(amountLimit) +
                     " amounts");
        std::uniform_int_distribution<int> amount(spread.low, spread.high);
        // Distinct code pairs in ascending order, about count of the 65,536.
        std::vector<KernLine> lines;
        std::bernoulli_distribution present(count / 65536.0);
        for (int pair = 0; pair < 65536; ++pair) {
          if (count < 65536 && !present(random)) continue;
          int value = amount(random);
          if (value == 0) value = 1;
          lines.push_back(KernLine{static_cast<std::uint8_t>(pair / 256),
                                   static_cast<std::uint8_t>(pair % 256),
                                   static_cast<std::int16_t>(value)});
        }
        int leftOut = -1;
        const std::vector<KernLine> expected = sortedChoice(lines, wordsLeft, amountLimit, leftOut);
        std::vector<KernLine> counted = lines;
        const orvale::KernFit fit = orvale::fitKerns(
            counted.data(), static_cast<int>(counted.size()), wordsLeft, amountLimit, seen);
        ASSERT_EQ(fit.kept, static_cast<int>(expected.size()));
        EXPECT_EQ(fit.leftOutAmount, leftOut);
        for (std::size_t i = 0; i < expected.size(); ++i) {
          ASSERT_EQ(counted[i].left, expected[i].left) << "line " << i;
          ASSERT_EQ(counted[i].right, expected[i].right) << "line " << i;
          ASSERT_EQ(counted[i].value, expected[i].value) << "line " << i;
        }
        for (const std::uint64_t word : seen) ASSERT_EQ(word, 0u) << "the bits are not clear";
      }
    }
  }
}

}  // namespace
