// Pair kerning from GPOS: the kerning a shaper gives each ordered pair of the glyphs of a set,
// from the pair adjustment lookups (type 2, also inside extension lookups) of the `kern' feature.
#pragma once

#include <cstdint>

#include "base/font_job.h"
#include "base/table_view.h"
#include "layout/coverage.h"
#include "layout/gdef.h"
#include "layout/layout.h"
#include "layout/lookups.h"
#include "pl/kern_pairs.h"

namespace orvale {

// A total kept whole in wideTotal.
constexpr std::int16_t kWideTotal = INT16_MIN;

// The pair kerning among the glyphs of a set, by left and right slot. The record is large
// (about 392 KiB): it lives in the conversion's workspace.
struct GposKerning {
  LayoutGlyphs glyphs;
  // The pairs that some lookup gave a nonzero value, and for those the sum of the first glyph's
  // XAdvance over the lookups that apply to the pair; read through pairTotal. A sum is held in
  // 16 bits, which halves the pages a font's kerning touches; one that needs more (rare: it takes
  // several lookups) has kWideTotal there and is kept in wideTotal.
  std::uint64_t kerned[kLayoutGlyphMax][kLayoutGlyphMax / 64];
  std::int16_t total[kLayoutGlyphMax][kLayoutGlyphMax];
  std::int32_t wideTotal[kLayoutGlyphMax][kLayoutGlyphMax];
  // GPOS is the kerning source: the default LangSys of the chosen script has a `kern' feature
  // with at least one lookup. The caller then leaves the kern table alone.
  bool kernFeature;
  int pairCount;  // pairs with a nonzero total
};

// The sum kept for a kerned pair, and the one that keeps it.
inline std::int32_t storedTotal(const GposKerning& kerning, int left, int right) {
  const std::int16_t total = kerning.total[left][right];
  return total != kWideTotal ? total : kerning.wideTotal[left][right];
}
inline void storeTotal(GposKerning& kerning, int left, int right, std::int32_t total) {
  if (total > INT16_MIN && total <= INT16_MAX) {
    kerning.total[left][right] = static_cast<std::int16_t>(total);
    return;
  }
  kerning.total[left][right] = kWideTotal;
  kerning.wideTotal[left][right] = total;
}

inline std::int32_t pairTotal(const GposKerning& kerning, int left, int right) {
  const bool kerned = ((kerning.kerned[left][right / 64] >> (right % 64)) & 1) != 0;
  return kerned ? storedTotal(kerning, left, right) : 0;
}

// Glyph numbers looked up while GPOS is read: the slot of each glyph plus 1 (0 for the glyphs
// outside the set), and for a class pair subtable the place plus 1 of each class among the
// classes of the second glyphs. Both are filled for what is at hand and emptied again, so they
// are all 0 between two reads (a workspace starts zeroed); a read touches only the pages of the
// glyphs and classes it meets.
struct GposWork {
  std::uint16_t slotByGlyph[65536];
  std::uint16_t classIndex[65536];
};

// Works out the kerning of every ordered pair of the glyphs from the GPOS table (the view may be
// empty); classes come from GDEF. At a location of a variable font, the features are those its
// FeatureVariations give there, and each XAdvance takes the delta of its VariationIndex table.
// Under -i it says the script, the lookups read, each damaged part skipped and the number of
// pairs; a damaged part gives one console warning.
void readGposKerning(FontJob& job, TableView gpos, const GlyphClasses& classes,
                     const LayoutVariations& variations, const LayoutGlyphs& glyphs,
                     GposKerning& kerning, GposWork& tables);

// The pairs with a nonzero total, in ascending (left, right) glyph order, each total held to
// the range of int16.
class GposKernPairs final : public KernPairSource {
 public:
  explicit GposKernPairs(const GposKerning& kerning) : kerning_(kerning) {}
  void readPairs(KernPairSink& sink) override;

 private:
  const GposKerning& kerning_;
};

}  // namespace orvale
