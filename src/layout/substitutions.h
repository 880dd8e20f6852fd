// The substitutions of the features a user asks for (-f smcp, onum, ss01, ...): the single
// substitutions (GSUB lookup type 1, both formats) and alternate substitutions (type 3, the first
// alternate) of those features, also inside extension lookups, that turn one glyph into another.
#pragma once

#include <cstdint>

#include "base/font_job.h"
#include "base/table_view.h"
#include "layout/coverage.h"
#include "layout/gdef.h"
#include "layout/layout.h"
#include "layout/lookups.h"

namespace orvale {

// A checked subtable of a chosen lookup of type 1 or 3.
struct SubstitutionSubtable {
  TableView view;
  Coverage coverage;
  LookupFlags flags;
  std::uint16_t lookupIndex;
  std::uint16_t type;    // 1 (single) or 3 (alternate)
  std::uint16_t format;  // of a single substitution: 1 (a delta) or 2 (a list)
  std::uint16_t count;   // the substitute glyphs (format 2) or the alternate sets
  std::int16_t delta;    // format 1
};

// The substitution subtables kept at most; past that the rest are left out with a warning.
constexpr int kSubstitutionSubtableMax = 1024;

// What readFeatureSubstitutions works in and gives. It lives in the conversion's workspace.
struct FeatureSubstitutions {
  SubstitutionSubtable subtables[kSubstitutionSubtableMax];  // in LookupList order
  int subtableCount;
  LookupChoice choice;               // the lookups of one feature at a time
  std::uint64_t chosen[65536 / 64];  // the lookups of all the features, one bit per lookup
  // Bit i: features[i] has lookups for the script (the default LangSys of latn, else DFLT).
  std::uint32_t found;
};

// Chooses the lookups of the features (at most 32; with the required feature of the LangSys, as a
// shaper applies it) from the GSUB table (the view may be empty) and keeps their single and
// alternate substitution subtables in LookupList order; at a location of a variable font (nullptr
// for none) the features are those its FeatureVariations give there. Under -i it says the
// script, the features and the lookups read; a damaged part is skipped and counted in damage.
void readFeatureSubstitutions(FontJob& job, TableView gsub, const Location* location,
                              const std::uint32_t* features, int featureCount, LayoutDamage& damage,
                              FeatureSubstitutions& work);

// The glyph that the kept lookups make of the glyph, one lookup after another in LookupList order
// as a shaper applies them to a glyph alone: in each lookup whose flags do not skip the glyph,
// the first subtable that covers it substitutes it. A substitute that is not a glyph of the font
// (glyphCount) is not taken: a damaged part.
std::uint16_t substituteGlyph(FontJob& job, const FeatureSubstitutions& work,
                              const GlyphClasses& classes, std::uint16_t glyph,
                              LayoutDamage& damage);

}  // namespace orvale
