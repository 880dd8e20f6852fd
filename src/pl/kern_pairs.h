// The one kerning model: a table that holds kerning (kern, GPOS) is a source of pairs of glyphs,
// and the LIGTABLE writer is the sink that takes them. Neither side knows the other's form.
#pragma once

#include <cstdint>

namespace orvale {

// One kerning pair as a table gives it: the amount, in font units, that the right glyph moves
// when it follows the left one.
struct KernPair {
  std::uint16_t left;
  std::uint16_t right;
  std::int16_t value;
};

// Pairs travel in batches of at most this many, so that a long table costs few calls.
constexpr int kKernBatchMax = 256;

class KernPairSink {
 public:
  // Takes the next count pairs in order; false asks the source to stop (the sink is full or has
  // failed).
  virtual bool take(const KernPair* pairs, int count) = 0;

 protected:
  ~KernPairSink() = default;
};

class KernPairSource {
 public:
  // Hands every pair to the sink in the source's own order, in batches, until the sink asks it
  // to stop.
  virtual void readPairs(KernPairSink& sink) = 0;

 protected:
  ~KernPairSource() = default;
};

}  // namespace orvale
