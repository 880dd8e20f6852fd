// The substitutions of the features asked for, on GSUB tables built in the test: single
// substitutions of both formats, alternates, extension lookups, the order of lookups and
// subtables, lookup flags, the required feature, the script, and damaged parts. Each case is also
// shaped by HarfBuzz in a built font that holds the tables: every glyph of a character must be
// what HarfBuzz shows for the character with the same features on.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "encoding_road.h"
#include "substitution_builder.h"

namespace {

using namespace layout_fixture;
using Substitutes = std::map<std::uint16_t, std::uint16_t>;

// Glyphs 1 to 5 are the letters a to e, glyph 6 the combining acute accent; 7 to 19 have no
// character.
constexpr std::uint16_t kGlyphCount = 20;
// The classes table, the character map and the expected results of the mark cases are written in
// terms of this glyph, so that kMark + 3, for example, is glyph 9, which no character maps to.
constexpr std::uint16_t kMark = 6;
const std::map<std::uint32_t, int> kCharacters = {{'a', 1}, {'b', 2}, {'c', 3},
                                                  {'d', 4}, {'e', 5}, {0x0301, kMark}};

// GDEF: the letters are base glyphs, glyph 6 a mark of attachment class 2 in mark glyph set 0;
// set 1 holds glyph 5 only.
Bytes classesTable() {
  // In the glyph class definition 1 means base and 3 means mark. Glyphs 7 to 19 are in no range,
  // so the lookup flags that pass over bases or marks let them through; the case of the mark
  // filtering set needs this for glyph 9.
  return gdefTable(Gdef{2,
                        classDef2({{1, 5, 1}, {kMark, kMark, 3}}),
                        classDef2({{kMark, kMark, 2}}),
                        {coverage1({kMark}), coverage1({5})}});
}

// The lookup is of type 1, single substitution. The set is the index of a mark glyph set in GDEF
// and has a meaning only when the flag holds 0x0010, UseMarkFilteringSet.
Lookup single(std::vector<Bytes> subtables, std::uint16_t flag = 0, std::uint16_t set = 0) {
  return Lookup{1, flag, std::move(subtables), set};
}

// The defaults fit the common case: one feature asked for and found, no GDEF, and a font HarfBuzz
// can shape. A case spells out the later fields only where it differs.
struct Case {
  std::string name;
  Layout layout;
  std::vector<std::string> features;
  Substitutes changed;  // the glyphs that change; all others stay
  // Read as bits: 3 when both of two features are found, 1 when just the first is, 0 when none is.
  std::uint32_t found = 1;
  Bytes gdef{};
  bool harfBuzz = true;  // HarfBuzz can be asked (the font is not damaged)
};

// Two features over two lookups, in the order given to the features and to the lookups.
Layout ordered(Lookup first, Lookup second) {
  // The references cross: smcp, the first feature, uses the second lookup and onum the first. With
  // 1 to 2 in lookup 0 and 2 to 3 in lookup 1, LookupList order takes glyph 1 to 3, while going
  // feature by feature from smcp would leave it at 2.
  return oneScript({{"smcp", {1}}, {"onum", {0}}}, {std::move(first), std::move(second)});
}

// Layouts that the builders cannot express in one call are made first and changed in place; the
// table of cases then copies them in.
std::vector<Case> cases() {
  Lookup extensionSingle = single({singleSubst1({2}, 10)});
  // An extension lookup only leads to the real subtable through a wider offset, so the result
  // expected is that of the plain lookup: glyph 2 plus the delta 10 is 12.
  extensionSingle.extension = true;
  Lookup extensionAlternate = Lookup{3, 0, {alternateSubst({{1, {8, 9}}})}};
  extensionAlternate.extension = true;
  Layout required = oneScript({{"smcp", {0}}, {"zzzz", {1}}},
                              {single({singleSubst2({{1, 7}})}), single({singleSubst2({{2, 8}})})});
  // Feature 1 (zzzz) is taken off the language system's ordinary list and named as its required
  // feature instead. The change of 2 to 8 can then come about only through the required feature,
  // as the case asks for smcp alone.
  required.scripts[0].defaultLangSys->features = {0};
  required.scripts[0].defaultLangSys->required = 1;
  Layout defaultScript = oneScript({{"smcp", {0}}}, {single({singleSubst2({{1, 7}})})}, "DFLT");
  // The 0xFFFF says that there is no required feature. The onum added below is feature 1, listed
  // under cyrl alone, and shares lookup 0 with smcp, so the substitutes would be the same if it
  // were wrongly taken; the found value of 1 is what tells.
  defaultScript.scripts.push_back(Script{"cyrl", LangSys{0xFFFF, {1}}, {}});
  defaultScript.features.push_back({"onum", {0}});
  // This copies the finished defaultScript, since the latn script refers to feature 1, which must
  // already be in the list. Under latn there is just onum, so asking for smcp must find nothing
  // rather than fall back to DFLT.
  Layout latinFirst = defaultScript;
  latinFirst.scripts.push_back(Script{"latn", LangSys{0xFFFF, {1}}, {}});
  // The mark filter case runs glyph 6 through four lookups. Lookup 0 wants attachment class 1 and
  // lookup 1 wants set 1, so both pass it by; lookup 2 wants class 2 and gives 6 + 3 = 9; lookup 3
  // filters marks by set 0, but 9 is not a mark, so it gives 9 + 4 = 13, which is kMark + 7.
  return {
      {"single format 1",
       oneScript({{"smcp", {0}}}, {single({singleSubst1({1, 2}, 10)})}),
       {"smcp"},
       {{1, 11}, {2, 12}}},
      {"single format 2 and a delta over a coverage of ranges",
       oneScript({{"smcp", {0}}},
                 {single({singleSubst2({{1, 7}, {3, 9}}), singleSubst1({4, 5}, 3, true)})}),
       {"smcp"},
       {{1, 7}, {3, 9}, {4, 7}, {5, 8}}},
      {"the first subtable that covers the glyph acts",
       oneScript({{"smcp", {0}}},
                 {single({singleSubst2({{1, 7}}), singleSubst2({{1, 8}, {2, 9}})})}),
       {"smcp"},
       {{1, 7}, {2, 9}}},
      {"a substitute list too short lets the next subtable act",
       oneScript({{"smcp", {0}}},
                 {single({singleSubst2({{1, 7}, {2, 8}}, 1), singleSubst2({{2, 9}})})}),
       {"smcp"},
       {{1, 7}, {2, 9}}},
      {"lookups act in LookupList order on what the last one gave",
       ordered(single({singleSubst2({{1, 2}})}), single({singleSubst2({{2, 3}})})),
       {"smcp", "onum"},
       {{1, 3}, {2, 3}},
       3},
      {"a lookup before the one that makes its glyph does not see it",
       ordered(single({singleSubst2({{2, 3}})}), single({singleSubst2({{1, 2}})})),
       {"onum", "smcp"},
       {{1, 2}, {2, 3}},
       3},
      {"only the features asked for",
       ordered(single({singleSubst2({{2, 3}})}), single({singleSubst2({{1, 2}})})),
       {"smcp"},
       {{1, 2}}},
      {"alternates: the first; an empty or missing set lets the next subtable act",
       oneScript({{"salt", {0}}}, {Lookup{3,
                                          0,
                                          {alternateSubst({{1, {8, 9}}, {2, {}}, {3, {}, true}}),
                                           alternateSubst({{2, {10, 11}}, {3, {12}}})}}}),
       {"salt"},
       {{1, 8}, {2, 10}, {3, 12}}},
      {"extension lookups of both types",
       oneScript({{"smcp", {0, 1}}}, {extensionSingle, extensionAlternate}),
       {"smcp"},
       {{1, 8}, {2, 12}}},
      {"IgnoreMarks and IgnoreBaseGlyphs pass glyphs by",
       oneScript({{"smcp", {0, 1}}}, {single({singleSubst1({1, kMark}, 10)}, 0x0008),
                                      single({singleSubst1({2, kMark}, 10)}, 0x0002)}),
       {"smcp"},
       {{1, 11}, {kMark, 16}},
       1,
       classesTable()},
      {"the mark attachment type and the mark filtering set",
       oneScript({{"smcp", {0, 1, 2, 3}}}, {single({singleSubst1({kMark}, 1)}, 0x0100),
                                            single({singleSubst1({kMark}, 2)}, 0x0010, 1),
                                            single({singleSubst1({kMark}, 3)}, 0x0200),
                                            single({singleSubst1({kMark + 3}, 4)}, 0x0010, 0)}),
       {"smcp"},
       {{kMark, kMark + 7}, {kMark + 3, kMark + 7}},
       1,
       classesTable()},
      {"the required feature comes with any feature asked for",
       required,
       {"smcp"},
       {{1, 7}, {2, 8}}},
      {"the script DFLT when there is no latn; a feature of another script is not found",
       defaultScript,
       {"smcp", "onum"},
       {{1, 7}}},
      {"latn when there is one, though DFLT has the feature", latinFirst, {"smcp"}, {}, 0},
      {"lookups of other types substitute no glyph alone",
       oneScript({{"smcp", {0, 1}}},
                 {Lookup{4, 0, {ligatureSubst({{{1, 2}, 7}})}}, single({singleSubst2({{2, 9}})})}),
       {"smcp"},
       {{2, 9}}},
  };
}

fixture::Bytes fontWith(const Bytes& gdef, const Bytes& gsub) {
  fixture::FontRecipe recipe = road::glyphsFont(kGlyphCount - 1);
  fixture::CharMap map;
  for (const auto& [character, glyph] : kCharacters) map[character] = glyph;
  // The character map must be in the recipe before tables() is called, because the list made there
  // is what the font is built from.
  recipe.cmapSubtables = {fixture::unicodeFormat4(map)};
  std::vector<fixture::Table> tables = recipe.tables();
  // An empty GDEF means that the font has no such table, not one of length zero.
  if (!gdef.empty()) tables.push_back({"GDEF", gdef});
  tables.push_back({"GSUB", gsub});
  return fixture::buildFont(tables);
}

// The module's result is checked twice: against the changes written in the case, for all glyphs
// but 0, and against HarfBuzz, for the glyphs that have characters.
TEST(FeatureSubstitutions, EachRuleAsHarfBuzzAppliesIt) {
  int compared = 0;
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    const Bytes gsub = layoutTable(c.layout, kGsubExtension);
    const SubstitutionRun run = runSubstitutions(c.gdef, gsub, c.features, kGlyphCount);
    Substitutes expected;
    // The maps are compared whole, so the run must list unchanged glyphs as themselves and must
    // leave glyph 0 out.
    for (std::uint16_t glyph = 1; glyph < kGlyphCount; ++glyph) expected[glyph] = glyph;
    for (const auto& [glyph, substitute] : c.changed) expected[glyph] = substitute;
    EXPECT_EQ(run.substitutes, expected);
    EXPECT_EQ(run.found, c.found);
    EXPECT_EQ(run.skipped, 0);
    EXPECT_EQ(run.console, "");
    if (!c.harfBuzz) continue;
    // HarfBuzz is asked by character, so its comparison reaches glyphs 1 to 6. What happens to a
    // later glyph, such as 9 becoming 13, rests on the expected map alone.
    std::vector<std::uint32_t> characters;
    for (const auto& [character, glyph] : kCharacters) characters.push_back(character);
    const auto shown = harfBuzzGlyphs(fontWith(c.gdef, gsub), characters, c.features);
    for (const auto& [character, glyph] : kCharacters) {
      EXPECT_EQ(shown.at(character), run.substitutes.at(static_cast<std::uint16_t>(glyph)))
          << "character U+" << std::hex << character;
      ++compared;
    }
  }
  // Six characters for each case. A case with harfBuzz set to false adds nothing to the count, so
  // adding one means changing this expectation too.
  EXPECT_EQ(compared, 6 * static_cast<int>(cases().size()));
}

// Damaged parts are skipped with a comment under -i and counted; the rest still acts. HarfBuzz
// passes over the same parts.
TEST(FeatureSubstitutions, DamagedPartsAreSkippedAndTheRestActs) {
  struct Damage {
    std::string name;
    Bytes subtable;
    std::size_t at;  // where the subtable's field is overwritten
    std::uint16_t value;
    int skipped;
  };
  // The offsets follow the subtable layouts: the format at 0, the coverage offset at 2, the delta
  // or the count at 4, and the first alternate set's offset at 6. A count of 0x7FFF would need
  // 65534 bytes of substitutes, far more than the table has.
  const std::vector<Damage> damages = {
      {"the coverage outside the table", singleSubst1({1}, 6), 2, 0xFFF0, 1},
      {"a substitute list past the table", singleSubst2({{1, 7}}), 4, 0x7FFF, 1},
      {"an unknown format", singleSubst2({{1, 7}}), 0, 3, 1},
      {"an alternate set outside the table", alternateSubst({{1, {7}}}), 6, 0xFFF0, 1},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.name);
    LayoutParts parts;
    // The lookup type is chosen by the name of the row, so a new row for an alternate subtable
    // must have "alternate" in its name and a row for a single one must not.
    const std::uint16_t type = d.name.find("alternate") != std::string::npos ? 3 : 1;
    Bytes gsub = layoutTable(oneScript({{"smcp", {0, 1}}}, {Lookup{type, 0, {d.subtable}},
                                                            single({singleSubst2({{2, 8}})})}),
                             kGsubExtension, &parts);
    // The table is built whole and then one field is overwritten at the place the builder reported
    // for lookup 0, subtable 0, so everything around the damage stays intact.
    putU16(gsub, parts.subtable[0][0] + d.at, d.value);
    const SubstitutionRun run = runSubstitutions({}, gsub, {"smcp"}, kGlyphCount, 10);
    // Glyph 1 is covered by the damaged subtable alone and so stays itself; glyph 2 becoming 8
    // shows that the next lookup still runs.
    EXPECT_EQ(run.substitutes.at(1), 1);
    EXPECT_EQ(run.substitutes.at(2), 8);
    EXPECT_EQ(run.skipped, d.skipped);
    EXPECT_EQ(linesWith(run.comments, "GSUB: Skipped: "), d.skipped) << run.comments;
    const auto shown = harfBuzzGlyphs(fontWith({}, gsub), {'a', 'b'}, {"smcp"});
    EXPECT_EQ(shown.at('a'), 1);
    EXPECT_EQ(shown.at('b'), 8);
  }
  // A substitute that is not a glyph of the font is not taken.
  const Bytes beyond =
      layoutTable(oneScript({{"smcp", {0}}}, {single({singleSubst1({1, 2}, 30)})}), kGsubExtension);
  // The delta of 30 takes glyphs 1 and 2 to 31 and 32, while the font's glyphs end at 19. The
  // subtable itself is well formed, so the skips are counted by glyph, which makes two.
  const SubstitutionRun run = runSubstitutions({}, beyond, {"smcp"}, kGlyphCount, 10);
  EXPECT_EQ(run.substitutes.at(1), 1);
  EXPECT_EQ(run.skipped, 2);
  EXPECT_EQ(linesWith(run.comments, "GSUB: Skipped: lookup 0 gives glyph 31, beyond the font's 20"),
            1)
      << run.comments;
}

TEST(FeatureSubstitutions, UnderInfoTheFeaturesAndLookupsAreNamed) {
  const Bytes gsub = layoutTable(
      oneScript({{"smcp", {0}}}, {single({singleSubst1({1}, 6), singleSubst2({{2, 8}})})}),
      kGsubExtension);
  // The font has no onum, so a missing feature is reported in a comment while smcp is still found
  // and applied.
  const SubstitutionRun run = runSubstitutions({}, gsub, {"smcp", "onum"}, kGlyphCount, 10);
  EXPECT_EQ(run.found, 1u);
  // Both subtables belong to the one lookup, so this counts subtables, not lookups.
  EXPECT_EQ(run.subtables, 2);
  for (const char* line : {"(COMMENT TrueType: GSUB: Feature 0 (smcp))",
                           "(COMMENT TrueType: GSUB: No feature onum with lookups)",
                           "(COMMENT TrueType: GSUB: Lookup 0: lookupType 1, lookupFlag 0x0000, "
                           "subTableCount 2)",
                           "(COMMENT TrueType: GSUB: Substitution subtables: 2)"}) {
    // Exactly one match is wanted, so a line that is missing and a line written twice both fail.
    EXPECT_EQ(linesWith(run.comments, line), 1) << line << "\n" << run.comments;
  }
}

}  // namespace
