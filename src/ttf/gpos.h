// Pair kerning from GPOS: the kerning a shaper gives each ordered pair of the glyphs of a set,
// from the pair adjustment lookups (type 2, also inside extension lookups) of the `kern' feature.
#pragma once

#include <cstdint>

#include "base/font_job.h"
#include "base/table_view.h"
#include "pl/kern_pairs.h"
#include "ttf/gdef.h"
#include "ttf/layout.h"

namespace orvale {

// The pair kerning among the glyphs of a set, by left and right slot. The record is large
// (256 KiB); the caller keeps it in static storage.
struct GposKerning {
  LayoutGlyphs glyphs;
  // The sum of the first glyph's XAdvance over the lookups that apply to the pair.
  std::int32_t total[kLayoutGlyphMax][kLayoutGlyphMax];
  // GPOS is the kerning source: the default LangSys of the chosen script has a `kern' feature
  // with at least one lookup. The caller then leaves the kern table alone.
  bool kernFeature;
  int pairCount;  // pairs with a nonzero total
};

// Works out the kerning of every ordered pair of the glyphs from the GPOS table (the view may be
// empty); classes come from GDEF. Under -i it says the script, the lookups read, each damaged
// part skipped and the number of pairs; a damaged part gives one console warning.
void readGposKerning(FontJob& job, TableView gpos, const GlyphClasses& classes,
                     const LayoutGlyphs& glyphs, GposKerning& kerning);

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
