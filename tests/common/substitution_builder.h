// Builds the GSUB subtables of single and alternate substitution for the tests, runs the layout
// module's feature substitutions on them, and asks HarfBuzz what it makes of each glyph of a
// built font with the same features.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "font_builder.h"
#include "layout_builder.h"

namespace layout_fixture {

// SingleSubstFormat1: every glyph (ascending) plus delta, modulo 65536; the coverage of format 2
// with rangeCoverage.
Bytes singleSubst1(const std::vector<std::uint16_t>& glyphs, std::int16_t delta,
                   bool rangeCoverage = false);
// SingleSubstFormat2: each glyph (ascending) to its substitute; the substitute list holds
// `dropped' fewer entries than the coverage has glyphs.
Bytes singleSubst2(const std::vector<std::pair<std::uint16_t, std::uint16_t>>& substitutes,
                   std::size_t dropped = 0);
// AlternateSubstFormat1: each glyph (ascending) to its alternates; an empty list writes a set of
// no glyphs, and `missing' writes the set's offset as 0.
struct AlternateSet {
  std::uint16_t glyph;
  std::vector<std::uint16_t> alternates;
  bool missing = false;
};
Bytes alternateSubst(const std::vector<AlternateSet>& sets);

// What the module makes of the glyphs with the features (tags of four characters).
struct SubstitutionRun {
  std::map<std::uint16_t, std::uint16_t> substitutes;  // every glyph asked for, substituted or not
  std::uint32_t found = 0;                             // the module's bit per feature found
  int subtables = 0;                                   // the subtables kept
  int skipped = 0;                                     // damaged parts skipped
  std::string comments;                                // the PL text written under -i
  std::string console;
};
// Reads GDEF (may be empty) and GSUB through the module and substitutes every glyph from 1 to
// glyphCount - 1 (the font's glyph count).
SubstitutionRun runSubstitutions(const Bytes& gdef, const Bytes& gsub,
                                 const std::vector<std::string>& features, std::uint16_t glyphCount,
                                 int infoLevel = 0);

// The glyph HarfBuzz shows for each character of the font alone, with only these features on (its
// own default features off); -1 when it shows other than one glyph.
std::map<std::uint32_t, int> harfBuzzGlyphs(const Bytes& font,
                                            const std::vector<std::uint32_t>& characters,
                                            const std::vector<std::string>& features);

}  // namespace layout_fixture
