// GPOS pair kerning of the layout module on tables built in the test: the two subtable formats and
// which subtable decides a pair, value record sizes, lookups adding up, the lookup flags with GDEF
// classes and mark glyph sets, extension lookups, the choice of script and features, damaged
// parts, and the order in which the pairs are handed on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/font_job.h"
#include "layout/gpos.h"
#include "layout/layout.h"
#include "layout_builder.h"
#include "pl/kern_pairs.h"

namespace {

using namespace layout_fixture;
using Pairs = std::map<std::pair<int, int>, int>;

// Glyph numbers.
constexpr std::uint16_t A = 10;
constexpr std::uint16_t B = 11;
constexpr std::uint16_t C = 12;
constexpr std::uint16_t D = 13;
constexpr std::uint16_t kNotInSet = 99;

const std::vector<std::uint16_t> kGlyphs = {A, B, C, D};
const std::string kGposWarning = "test.ttf: Some damaged parts of the `GPOS' table were skipped.\n";

ModuleRun kern(const Bytes& gpos, const std::vector<std::uint16_t>& glyphs = kGlyphs,
               const Bytes& gdef = {}, int infoLevel = 0) {
  return runGpos(Tables{gdef, gpos, {}}, glyphs, infoLevel);
}

// Format 2 with one class per glyph: first glyphs A (class 1) and B (class 2), second glyphs
// C (class 1) and D (class 2); values[class1][class2].
PairClasses classesAbCd(std::vector<std::vector<Value>> values) {
  return PairClasses{
      coverage1({A, B}), classDef1(A, {1, 2}), classDef2({{C, C, 1}, {D, D, 2}}), 3, 3,
      std::move(values)};
}

// --- format 1 and format 2 -----------------------------------------------------------------------

TEST(GposPairs, Format1GivesTheFirstGlyphsXAdvanceForPairsOfTheSet) {
  const ModuleRun run = kern(kernTable({pairPos1({
      {A, {{B, advance(-50)}, {C, advance(30)}, {kNotInSet, advance(-99)}}},
      {B, {{A, advance(-20)}}},
      {kNotInSet, {{A, advance(-98)}}},
  })}));
  EXPECT_EQ(run.pairs, (Pairs{{{A, B}, -50}, {{A, C}, 30}, {{B, A}, -20}}));
  EXPECT_EQ(run.pairCount, 3);
  EXPECT_TRUE(run.kernFeature);
  EXPECT_EQ(run.console, "");
}

TEST(GposPairs, Format1FindsThePairSetByTheCoverageIndexOfEitherFormat) {
  // B, C and D in one range, A alone: the index of a glyph inside a range counts from the range's
  // start. A PairSet offset of 0 is an empty PairSet.
  const std::vector<PairSet> sets = {{A, {{B, advance(-1)}}},
                                     {B, {{C, advance(-2)}}},
                                     {C, {{D, advance(-3)}}},
                                     {D, {{A, advance(-4)}}}};
  const Pairs all = {{{A, B}, -1}, {{B, C}, -2}, {{C, D}, -3}, {{D, A}, -4}};
  const std::vector<std::uint16_t> glyphs = {A, B, C, D, 9};
  EXPECT_EQ(kern(kernTable({pairPos1(sets)}), glyphs).pairs, all);
  const Bytes ranges = pairPos1({{9, {}}, sets[1], sets[2], sets[3]}, kXAdvance, 0, true);
  EXPECT_EQ(kern(kernTable({ranges}), glyphs).pairs,
            (Pairs{{{B, C}, -2}, {{C, D}, -3}, {{D, A}, -4}}));
  Bytes emptySet = pairPos1(sets);
  putU16(emptySet, 10 + 2 * 1, 0);  // B's PairSet
  EXPECT_EQ(kern(kernTable({emptySet, pairPos1({{B, {{C, advance(-9)}}}})})).pairs,
            (Pairs{{{A, B}, -1}, {{B, C}, -9}, {{C, D}, -3}, {{D, A}, -4}}));
}

TEST(GposPairs, Format2GivesTheValueOfTheClassesWithCoverageFormat2AndClass0) {
  // A's row gives 7 to class 0 of the second glyphs, which holds A and B (not in ClassDef2).
  PairClasses classes = classesAbCd({{}, {advance(7), {}, {}}, {{}, advance(-40), advance(-45)}});
  classes.coverage = coverage2({{A, B, 0}});
  classes.classDef2 = classDef2({{C, C, 1}, {D, D, 2}});
  const ModuleRun run = kern(kernTable({pairPos2(classes)}));
  EXPECT_EQ(run.pairs, (Pairs{{{A, A}, 7}, {{A, B}, 7}, {{B, C}, -40}, {{B, D}, -45}}));
}

// The records are as long as their formats say, so every value after the first is read at the
// right place; the first glyph's XAdvance is the kern, nothing of the second glyph's record is.
TEST(GposPairs, ValueRecordsOfEveryFormatAreSizedRight) {
  struct Case {
    std::uint16_t format1;
    std::uint16_t format2;
  };
  const Case cases[] = {{kXAdvance, 0},
                        {kXAdvance | kXPlacement, 0},
                        {kXAdvance | kYPlacement, kXAdvance},
                        {0x000F, 0x000F},
                        {kXAdvance | kXPlaDevice | kYAdvDevice, kXAdvDevice},
                        {0x00FF, 0x00FF},
                        {0x0104, 0},  // a reserved bit takes a field, as a shaper reads it
                        {kXPlacement | kYAdvance, kXAdvance},  // no XAdvance: no kern
                        {0, kXAdvance}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "formats " << c.format1 << ", " << c.format2);
    Value first{111, 222, -40, 333, {1, 2, 3, 4}};
    Value second{555, 666, 777, 888, {5, 6, 7, 8}};
    Value firstToD = first;
    firstToD.xAdvance = -41;
    const Bytes format1 =
        pairPos1({{A, {{B, first, second}, {D, firstToD, second}}}, {C, {{D, firstToD, second}}}},
                 c.format1, c.format2);
    PairClasses classes = classesAbCd({{}, {{}, first, firstToD}, {{}, {}, firstToD}});
    classes.valueFormat1 = c.format1;
    classes.valueFormat2 = c.format2;
    const bool kerns = (c.format1 & kXAdvance) != 0;
    EXPECT_EQ(kern(kernTable({format1})).pairs,
              kerns ? (Pairs{{{A, B}, -40}, {{A, D}, -41}, {{C, D}, -41}}) : Pairs{});
    EXPECT_EQ(kern(kernTable({pairPos2(classes)})).pairs,
              kerns ? (Pairs{{{A, C}, -40}, {{A, D}, -41}, {{B, D}, -41}}) : Pairs{});
  }
}

// Within a lookup the first subtable that applies to a pair decides it; a later one is tried
// only where no earlier one applied.
TEST(GposPairs, TheFirstSubtableThatAppliesDecidesThePair) {
  const Bytes later = pairPos1({{A, {{B, advance(-1)}, {C, advance(-2)}, {D, advance(-3)}}}});
  struct Case {
    std::string name;
    Bytes first;
    Pairs expected;
  };
  const std::vector<Case> cases = {
      {"format 1 without the pair",
       pairPos1({{A, {{C, advance(-20)}}}}),
       {{{A, B}, -1}, {{A, C}, -20}, {{A, D}, -3}}},
      {"format 1 with a zero value",
       pairPos1({{A, {{C, advance(0)}}}}),
       {{{A, B}, -1}, {{A, D}, -3}}},
      {"format 1, first glyph not covered",
       pairPos1({{B, {{C, advance(-20)}}}}),
       {{{A, B}, -1}, {{A, C}, -2}, {{A, D}, -3}, {{B, C}, -20}}},
      {"format 2, covered first glyph: class 0 and zero values decide",
       pairPos2(classesAbCd({{}, {{}, advance(-30), {}}})),
       {{{A, C}, -30}}},
      {"format 2, first glyph not covered",
       pairPos2([] {
         PairClasses classes = classesAbCd({{}, {{}, advance(-30), {}}});
         classes.coverage = coverage1({B});
         return classes;
       }()),
       {{{A, B}, -1}, {{A, C}, -2}, {{A, D}, -3}}},
      {"format 2, second class past the count",
       pairPos2([] {
         PairClasses classes = classesAbCd({{}, {{}, advance(-30)}});
         classes.class2Count = 2;  // D is class 2
         return classes;
       }()),
       {{{A, C}, -30}, {{A, D}, -3}}},
      {"format 2, first class past the count",
       pairPos2([] {
         PairClasses classes = classesAbCd({{}, {{}, advance(-30)}});
         classes.class1Count = 1;  // A is class 1
         return classes;
       }()),
       {{{A, B}, -1}, {{A, C}, -2}, {{A, D}, -3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(kern(kernTable({c.first, later})).pairs, c.expected);
  }
  // A format-2 subtable after one that decided some of its pairs fills in only the others.
  const Bytes classes = pairPos2(classesAbCd({{}, {{}, advance(-30), advance(-31)}}));
  EXPECT_EQ(kern(kernTable({pairPos1({{A, {{C, advance(-20)}}}}), classes})).pairs,
            (Pairs{{{A, C}, -20}, {{A, D}, -31}}));
}

// --- lookups -------------------------------------------------------------------------------------

Lookup pairLookup(std::vector<Bytes> subtables, std::uint16_t flag = 0) {
  return Lookup{2, flag, std::move(subtables)};
}
Lookup onePair(std::uint16_t first, std::uint16_t second, std::int16_t value) {
  return pairLookup({pairPos1({{first, {{second, advance(value)}}}})});
}

TEST(GposLookups, ValuesOfTheLookupsAddUpAndTheSumIsHeldToInt16) {
  const Layout layout = oneScript(
      {{"kern", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}}},
      {onePair(A, B, -50), onePair(A, B, -30), onePair(B, C, 30000), onePair(B, C, 30000),
       onePair(C, D, -30000), onePair(C, D, -30000), onePair(D, A, 40), onePair(D, A, -40),
       // Sums past 16 bits on the way, and -32768 itself, are kept whole: A C is 30000 again,
       // B D exactly -32768, D B -32767.
       onePair(A, C, 30000), onePair(A, C, 30000), onePair(A, C, -30000), onePair(B, D, -16384),
       onePair(B, D, -16384), onePair(D, B, -32768), onePair(D, B, 1)});
  const ModuleRun run = kern(layoutTable(layout, kGposExtension));
  // D A comes back to 0: no pair.
  EXPECT_EQ(run.pairs, (Pairs{{{A, B}, -80},
                              {{A, C}, 30000},
                              {{B, C}, 32767},
                              {{B, D}, -32768},
                              {{C, D}, -32768},
                              {{D, B}, -32767}}));
  EXPECT_EQ(run.pairCount, 6);
}

TEST(GposLookups, EachLookupOfTheKernFeatureAndTheRequiredFeatureCountsOnce) {
  Layout layout = oneScript({{"kern", {0, 0, 1}}, {"mark", {2}}, {"abvm", {1, 3}}},
                            {onePair(A, B, -10), onePair(A, B, -5), onePair(A, B, -1000),
                             onePair(C, D, -7), onePair(D, C, -9)});
  layout.scripts[0].defaultLangSys->required = 2;
  const ModuleRun run = kern(layoutTable(layout, kGposExtension), kGlyphs, {}, 10);
  EXPECT_EQ(run.pairs, (Pairs{{{A, B}, -15}, {{C, D}, -7}}));
  // The lookups are read in LookupList order, each once; the one of `mark' is not.
  const std::string prefix = "(COMMENT TrueType: GPOS: Lookup ";
  const std::string fields = ": lookupType 2, lookupFlag 0x0000, subTableCount 1)\n";
  EXPECT_NE(run.comments.find(prefix + "0" + fields + prefix + "1" + fields + prefix + "3" +
                              fields + "(COMMENT TrueType: GPOS: Kerning pairs: 2)\n"),
            std::string::npos)
      << run.comments;
  EXPECT_EQ(linesWith(run.comments, "Lookup 2:"), 0);
}

TEST(GposLookups, LookupsOfOtherTypesAreNotPairs) {
  const Layout layout =
      oneScript({{"kern", {0, 1}}}, {Lookup{1, 0, {coverage1({A})}}, onePair(A, B, -10)});
  const ModuleRun run = kern(layoutTable(layout, kGposExtension));
  EXPECT_EQ(run.pairs, (Pairs{{{A, B}, -10}}));
  EXPECT_EQ(run.console, "");
}

// --- lookup flags --------------------------------------------------------------------------------

// GDEF classes: A base, L ligature, M and N marks of attachment classes 1 and 2, K a component,
// U unclassified. Mark glyph set 0 holds M, set 1 holds N.
constexpr std::uint16_t L = 20;
constexpr std::uint16_t M = 21;
constexpr std::uint16_t N = 22;
constexpr std::uint16_t K = 23;
constexpr std::uint16_t U = 24;

Bytes flagsGdef(std::uint16_t minorVersion = 2) {
  return gdefTable(Gdef{minorVersion,
                        classDef2({{A, A, 1}, {L, L, 2}, {M, N, 3}, {K, K, 4}}),
                        classDef2({{M, M, 1}, {N, N, 2}}),
                        {coverage1({M}), coverage1({N})}});
}

// Pairs between U and each of the others, both ways; the value tells the pair.
Bytes pairsWithU(std::uint16_t flag, std::uint16_t markFilteringSet, bool format2) {
  const std::vector<std::uint16_t> others = {A, L, M, N, K};
  Lookup lookup{2, flag, {}, markFilteringSet};
  if (!format2) {
    std::vector<Pair> fromU;
    std::vector<PairSet> sets;
    for (const std::uint16_t other : others) {
      sets.push_back({other, {{U, advance(static_cast<std::int16_t>(-other))}}});
      fromU.push_back({other, advance(static_cast<std::int16_t>(other))});
    }
    sets.push_back({U, fromU});
    lookup.subtables = {pairPos1(sets)};
  } else {
    // Class 1 of the first glyphs: U; class 2: the others. Second glyphs likewise.
    PairClasses classes{coverage1({A, L, M, N, K, U}),
                        classDef2({{A, A, 2}, {L, K, 2}, {U, U, 1}}),
                        classDef2({{A, A, 2}, {L, K, 2}, {U, U, 1}}),
                        3,
                        3,
                        {{}, {{}, {}, advance(5)}, {{}, advance(-5), {}}}};
    lookup.subtables = {pairPos2(classes)};
  }
  return layoutTable(oneScript({{"kern", {0}}}, {lookup}), kGposExtension);
}

TEST(GposFlags, GlyphsTheLookupFlagsSkipTakeNoKernOnEitherSide) {
  struct Case {
    std::string name;
    std::uint16_t flag;
    std::uint16_t markFilteringSet;
    std::vector<std::uint16_t> skipped;
  };
  const std::vector<Case> cases = {
      {"no flags", 0, 0, {}},
      {"right to left (cursive only)", 0x0001, 0, {}},
      {"IgnoreBaseGlyphs", 0x0002, 0, {A}},
      {"IgnoreLigatures", 0x0004, 0, {L}},
      {"IgnoreMarks", 0x0008, 0, {M, N}},
      {"all three; components never", 0x000E, 0, {A, L, M, N}},
      {"MarkAttachmentType 1", 0x0100, 0, {N}},
      {"MarkAttachmentType 2", 0x0200, 0, {M}},
      {"MarkAttachmentType 3", 0x0300, 0, {M, N}},
      {"mark filtering set 0", 0x0010, 0, {N}},
      {"mark filtering set 1", 0x0010, 1, {M}},
      {"a mark filtering set the font lacks", 0x0010, 2, {M, N}},
      {"the filtering set decides before the attachment type", 0x0110, 1, {M}},
      {"IgnoreMarks before the filtering set", 0x0018, 0, {M, N}},
  };
  for (const bool format2 : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name + (format2 ? " (format 2)" : " (format 1)"));
      Pairs expected;
      for (const std::uint16_t other : {A, L, M, N, K}) {
        if (std::find(c.skipped.begin(), c.skipped.end(), other) != c.skipped.end()) continue;
        expected[{other, U}] = format2 ? -5 : -other;
        expected[{U, other}] = format2 ? 5 : other;
      }
      const ModuleRun run =
          kern(pairsWithU(c.flag, c.markFilteringSet, format2), {A, L, M, N, K, U}, flagsGdef());
      EXPECT_EQ(run.pairs, expected);
      EXPECT_EQ(run.console, "");
    }
  }
}

TEST(GposFlags, WithoutGdefOrBeforeVersion12NoGlyphIsClassedOrInAMarkSet) {
  // No GDEF: nothing is a mark, so IgnoreMarks skips nothing.
  EXPECT_EQ(kern(pairsWithU(0x0008, 0, false), {A, L, M, N, K, U}).pairs.size(), 10u);
  // GDEF 1.0 has no mark glyph sets: a filtering set skips every mark.
  const ModuleRun run = kern(pairsWithU(0x0010, 0, false), {A, L, M, N, K, U}, flagsGdef(0));
  EXPECT_EQ(run.pairs.count({M, U}) + run.pairs.count({N, U}), 0u);
  EXPECT_EQ(run.pairs.size(), 6u);
}

// --- extension lookups ---------------------------------------------------------------------------

TEST(GposExtensions, ExtensionLookupsReadTheirPairSubtables) {
  const Bytes format1 = pairPos1({{A, {{B, advance(-10)}}}});
  const Bytes format2 = pairPos2(classesAbCd({{}, {{}, advance(-30)}}));
  Lookup lookup{2, 0, {format1, format2}};
  lookup.extension = true;
  const ModuleRun run = kern(layoutTable(oneScript({{"kern", {0}}}, {lookup}), kGposExtension));
  EXPECT_EQ(run.pairs, (Pairs{{{A, B}, -10}, {{A, C}, -30}}));
  EXPECT_TRUE(run.kernFeature);
  EXPECT_EQ(run.console, "");
}

TEST(GposExtensions, ExtensionsThatDisagreeOrNestAreSkipped) {
  struct Case {
    std::string name;
    std::function<void(Bytes&, const LayoutParts&)> damage;
    Pairs expected;
  };
  const std::vector<Case> cases = {
      {"subtables of two types: the lookup",
       [](Bytes& gpos, const LayoutParts& parts) { putU16(gpos, parts.extension[0][1] + 2, 1); },
       {{{C, D}, -7}}},
      {"an extension of an extension: the subtable",
       [](Bytes& gpos, const LayoutParts& parts) { putU16(gpos, parts.extension[0][0] + 2, 9); },
       {{{A, C}, -2}, {{C, D}, -7}}},
      {"an extension pointing outside: the subtable",
       [](Bytes& gpos, const LayoutParts& parts) {
         putU32(gpos, parts.extension[0][0] + 4, 0x00FFFFFF);
       },
       {{{A, C}, -2}, {{C, D}, -7}}},
      {"an extension of format 2: the subtable",
       [](Bytes& gpos, const LayoutParts& parts) { putU16(gpos, parts.extension[0][0], 2); },
       {{{A, C}, -2}, {{C, D}, -7}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Lookup extension{
        2, 0, {pairPos1({{A, {{B, advance(-10)}}}}), pairPos1({{A, {{C, advance(-2)}}}})}};
    extension.extension = true;
    LayoutParts parts;
    Bytes gpos = layoutTable(oneScript({{"kern", {0, 1}}}, {extension, onePair(C, D, -7)}),
                             kGposExtension, &parts);
    c.damage(gpos, parts);
    const ModuleRun run = kern(gpos, kGlyphs, {}, 10);
    EXPECT_EQ(run.pairs, c.expected);
    EXPECT_EQ(run.console, kGposWarning);
    EXPECT_EQ(linesWith(run.comments, "Skipped"), 1) << run.comments;
  }
}

// --- scripts and features ------------------------------------------------------------------------

TEST(GposFeatures, TheScriptIsLatnElseDfltElseNone) {
  // Feature 0 (kern, lookup 0) for latn, feature 1 (kern, lookup 1) for DFLT.
  const LangSys latn{0xFFFF, {0}};
  const LangSys dflt{0xFFFF, {1}};
  struct Case {
    std::string name;
    std::vector<Script> scripts;
    Pairs expected;
    std::string comment;
  };
  const std::vector<Case> cases = {
      {"latn and DFLT",
       {{"DFLT", dflt, {}}, {"latn", latn, {}}},
       {{{A, B}, -10}},
       "Script latn, default LangSys"},
      {"DFLT only",
       {{"cyrl", latn, {}}, {"DFLT", dflt, {}}},
       {{{A, B}, -20}},
       "Script DFLT, default LangSys"},
      {"neither", {{"cyrl", latn, {}}, {"dflt", dflt, {}}}, {}, "No script latn or DFLT"},
      {"latn without a default LangSys",
       {{"latn", std::nullopt, {{"TRK ", latn}}}, {"DFLT", dflt, {}}},
       {},
       "Script latn has no default LangSys"},
      {"no script at all", {}, {}, "No script latn or DFLT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Layout layout{
        c.scripts, {{"kern", {0}}, {"kern", {1}}}, {onePair(A, B, -10), onePair(A, B, -20)}};
    const ModuleRun run = kern(layoutTable(layout, kGposExtension), kGlyphs, {}, 10);
    EXPECT_EQ(run.pairs, c.expected);
    EXPECT_EQ(run.kernFeature, !c.expected.empty());
    EXPECT_EQ(linesWith(run.comments, "GPOS: " + c.comment + ")"), 1) << run.comments;
    EXPECT_EQ(run.console, "");
  }
}

TEST(GposFeatures, TheFirstKernFeatureOfTheLangSysAndTheRequiredFeatureGiveTheLookups) {
  struct Case {
    std::string name;
    LangSys langSys;
    Pairs expected;
    bool kernFeature;
  };
  // Features: 0 kern (lookup 0, -10), 1 kern (lookup 1, -20), 2 abcd (lookup 2, -5), 3 kern
  // with no lookups, 4 liga (lookup 3, -1000).
  const std::vector<Case> cases = {
      {"the first kern feature only", {0xFFFF, {1, 0}}, {{{A, B}, -20}}, true},
      {"a required feature of another tag", {2, {0}}, {{{A, B}, -15}}, true},
      {"a required kern feature", {0, {}}, {{{A, B}, -10}}, true},
      {"only a required feature of another tag", {2, {4}}, {{{A, B}, -5}}, false},
      {"a kern feature without lookups", {0xFFFF, {3, 0}}, {}, false},
      {"no kern feature", {0xFFFF, {4}}, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Layout layout{
        {{"latn", c.langSys, {}}},
        {{"kern", {0}}, {"kern", {1}}, {"abcd", {2}}, {"kern", {}}, {"liga", {3}}},
        {onePair(A, B, -10), onePair(A, B, -20), onePair(A, B, -5), onePair(A, B, -1000)}};
    const ModuleRun run = kern(layoutTable(layout, kGposExtension));
    EXPECT_EQ(run.pairs, c.expected);
    EXPECT_EQ(run.kernFeature, c.kernFeature);
  }
}

TEST(GposFeatures, NoTableGivesNothingAndIsNoKerningSource) {
  const ModuleRun run = kern({});
  EXPECT_TRUE(run.pairs.empty());
  EXPECT_FALSE(run.kernFeature);
  EXPECT_EQ(run.console, "");
  EXPECT_EQ(run.comments, "");
}

// --- damaged parts -------------------------------------------------------------------------------

// A table with two lookups of the kern feature: lookup 0 with the subtable to damage (A C -33) and
// an intact one (A B -10, A C -1), lookup 1 intact (C D -7). Script latn lists mark and kern,
// DFLT kern.
struct DamageCase {
  std::string name;
  bool format2;  // the subtable to damage is of format 2 (class 1 A, class 1 C)
  std::function<void(Bytes&, const LayoutParts&)> damage;
  Pairs expected;
  int skipped;  // comments under -i
};

Bytes damageTable(bool format2, LayoutParts& parts) {
  const Bytes damaged =
      // Format 2: C is class 1, B class 2 (past the count, so A B goes to the next subtable).
      format2 ? pairPos2(PairClasses{coverage1({A}),
                                     classDef1(A, {1}),
                                     classDef1(B, {2, 1}),
                                     2,
                                     2,
                                     {{}, {{}, advance(-33)}}})
              : pairPos1({{A, {{C, advance(-33)}}}});
  const Bytes intact = pairPos1({{A, {{B, advance(-10)}, {C, advance(-1)}}}});
  Layout layout{{{"latn", LangSys{0xFFFF, {1, 0}}, {}}, {"DFLT", LangSys{0xFFFF, {0}}, {}}},
                {{"kern", {0, 1}}, {"mark", {1}}},
                {pairLookup({damaged, intact}), onePair(C, D, -7)}};
  return layoutTable(layout, kGposExtension, &parts);
}

const Pairs kAllIntact = {{{A, B}, -10}, {{A, C}, -33}, {{C, D}, -7}};
const Pairs kWithoutFirst = {{{A, B}, -10}, {{A, C}, -1}, {{C, D}, -7}};
const Pairs kOnlyLookup1 = {{{C, D}, -7}};

// Offsets inside the subtable to damage.
std::uint32_t first(const LayoutParts& parts) { return parts.subtable[0][0]; }

TEST(GposDamage, ADamagedPartIsSkippedTheRestIsUsedAndTheTableWarnsOnce) {
  const std::vector<DamageCase> cases = {
      {"a PairSet offset outside the table", false,
       [](Bytes& t, const LayoutParts& p) { putU16(t, first(p) + 10, 0xFFF0); }, kWithoutFirst, 1},
      {"a PairSet count running past the table", false,
       [](Bytes& t, const LayoutParts& p) {
         std::uint16_t set = getU16(t, first(p) + 10);
         putU16(t, first(p) + set, 0xFFFF);
       },
       kWithoutFirst, 1},
      {"the PairSet offsets running past the table", false,
       [](Bytes& t, const LayoutParts& p) { putU16(t, first(p) + 8, 0xFFFF); }, kWithoutFirst, 1},
      {"a Coverage offset outside the table", false,
       [](Bytes& t, const LayoutParts& p) { putU16(t, first(p) + 2, 0xFFF0); }, kWithoutFirst, 1},
      {"a Coverage count running past the table", false,
       [](Bytes& t, const LayoutParts& p) {
         std::uint16_t coverage = getU16(t, first(p) + 2);
         putU16(t, first(p) + coverage + 2, 0xFFFF);
       },
       kWithoutFirst, 1},
      {"a subtable of an unknown format", false,
       [](Bytes& t, const LayoutParts& p) { putU16(t, first(p), 3); }, kWithoutFirst, 1},
      {"format 2 class counts running past the table", true,
       [](Bytes& t, const LayoutParts& p) { putU16(t, first(p) + 12, 0xFFFF); }, kWithoutFirst, 1},
      {"format 2 ClassDef2 running past the table", true,
       [](Bytes& t, const LayoutParts& p) {
         std::uint16_t classDef = getU16(t, first(p) + 10);
         putU16(t, first(p) + classDef + 4, 0xFFFF);
       },
       kWithoutFirst, 1},
      {"format 2 ClassDef1 of an unknown format", true,
       [](Bytes& t, const LayoutParts& p) {
         std::uint16_t classDef = getU16(t, first(p) + 8);
         putU16(t, first(p) + classDef, 9);
       },
       kWithoutFirst, 1},
      {"a subtable offset outside the table", false,
       [](Bytes& t, const LayoutParts& p) { putU16(t, p.lookup[0] + 6, 0xFFF0); }, kWithoutFirst,
       1},
      {"a subtable count running past the table: the lookup", false,
       [](Bytes& t, const LayoutParts& p) { putU16(t, p.lookup[0] + 4, 0xFFFF); }, kOnlyLookup1, 1},
      {"a lookup offset outside the table", false,
       [](Bytes& t, const LayoutParts& p) { putU16(t, p.lookupList + 2, 0xFFF0); }, kOnlyLookup1,
       1},
      {"a feature naming a lookup the list lacks", false,
       [](Bytes& t, const LayoutParts& p) { putU16(t, p.feature[0] + 4, 9); }, kOnlyLookup1, 1},
      {"a LangSys naming a feature the list lacks", false,
       [](Bytes& t, const LayoutParts& p) {
         // latn's default LangSys: its first feature index (mark, ahead of kern).
         std::uint16_t langSys = getU16(t, p.script[0]);
         putU16(t, p.script[0] + langSys + 6, 9);
       },
       kAllIntact, 1},
      {"latn's script table outside the table: DFLT instead", false,
       [](Bytes& t, const LayoutParts& p) { putU16(t, p.scriptList + 6, 0xFFF0); }, kAllIntact, 1},
      {"two damaged subtables",
       false,
       [](Bytes& t, const LayoutParts& p) {
         putU16(t, first(p) + 10, 0xFFF0);
         putU16(t, p.subtable[1][0], 5);
       },
       {{{A, B}, -10}, {{A, C}, -1}},
       2},
  };
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.name);
    LayoutParts parts;
    Bytes gpos = damageTable(c.format2, parts);
    ASSERT_EQ(kern(gpos).pairs, kAllIntact);
    c.damage(gpos, parts);
    const ModuleRun quiet = kern(gpos);
    EXPECT_EQ(quiet.pairs, c.expected);
    EXPECT_EQ(quiet.console, kGposWarning);
    const ModuleRun info = kern(gpos, kGlyphs, {}, 10);
    EXPECT_EQ(info.console, kGposWarning);
    EXPECT_EQ(linesWith(info.comments, "(COMMENT TrueType: GPOS: Skipped: "), c.skipped)
        << info.comments;
  }
}

TEST(GposDamage, AHeaderThatCannotBeReadGivesNoPairs) {
  LayoutParts parts;
  const Bytes whole = damageTable(false, parts);
  Bytes version2 = whole;
  putU16(version2, 0, 2);
  for (const Bytes& gpos : {Bytes(whole.begin(), whole.begin() + 6), version2}) {
    const ModuleRun run = kern(gpos, kGlyphs, {}, 10);
    EXPECT_TRUE(run.pairs.empty());
    EXPECT_FALSE(run.kernFeature);
    EXPECT_EQ(run.console, kGposWarning);
    EXPECT_EQ(linesWith(run.comments, "Skipped"), 1) << run.comments;
  }
}

TEST(GposDamage, ADamagedGdefPartCountsAsMissing) {
  Bytes gdef = flagsGdef();
  putU16(gdef, 4, 0xFFF0);  // GlyphClassDef outside: no glyph is a base glyph
  const ModuleRun run = kern(pairsWithU(0x0002, 0, false), {A, L, M, N, K, U}, gdef, 10);
  EXPECT_EQ(run.pairs.size(), 10u);
  EXPECT_EQ(run.console, "test.ttf: Some damaged parts of the `GDEF' table were skipped.\n");
  EXPECT_EQ(linesWith(run.comments, "GDEF: Skipped: the GlyphClassDef does not fit"), 1)
      << run.comments;
}

// --- handing on the pairs ------------------------------------------------------------------------

TEST(GposSource, PairsComeInAscendingGlyphOrderAndStopWhenTheSinkAsks) {
  // Glyphs given in no order; pairs from several lookups and subtables.
  const Layout layout = oneScript(
      {{"kern", {0, 1}}},
      {pairLookup({pairPos1({{A, {{D, advance(-1)}}}, {C, {{B, advance(-2)}, {D, advance(-3)}}}}),
                   pairPos1({{A, {{B, advance(-4)}}}, {D, {{A, advance(-5)}}}})}),
       onePair(B, A, -6)});
  const ModuleRun run = kern(layoutTable(layout, kGposExtension), {D, B, C, A});
  EXPECT_EQ(run.order,
            (std::vector<std::pair<int, int>>{{A, B}, {A, D}, {B, A}, {C, B}, {C, D}, {D, A}}));

  static orvale::GposKerning kerning;
  std::memset(&kerning, 0, sizeof kerning);
  orvale::clearLayoutGlyphs(kerning.glyphs);
  for (const std::uint16_t glyph : {A, B, C}) orvale::addLayoutGlyph(kerning.glyphs, glyph);
  kerning.kerned[0][0] = 0b110;  // A B and A C
  kerning.kerned[2][0] = 0b001;  // C A
  orvale::storeTotal(kerning, 0, 1, 40000);
  orvale::storeTotal(kerning, 0, 2, 0);  // kerned once, back to 0
  orvale::storeTotal(kerning, 2, 0, -40000);
  struct Sink final : orvale::KernPairSink {
    std::vector<orvale::KernPair> pairs;
    int calls = 0;
    int stopAfter = 1000;  // batches
    bool take(const orvale::KernPair* batch, int count) override {
      pairs.insert(pairs.end(), batch, batch + count);
      return ++calls < stopAfter;
    }
  };
  orvale::GposKernPairs source(kerning);
  Sink all;
  source.readPairs(all);
  ASSERT_EQ(all.pairs.size(), 2u);
  EXPECT_EQ(all.pairs[0].left, A);
  EXPECT_EQ(all.pairs[0].right, B);
  EXPECT_EQ(all.pairs[0].value, 32767);
  EXPECT_EQ(all.pairs[1].left, C);
  EXPECT_EQ(all.pairs[1].value, -32768);

  // Every pair of 256 glyphs kerned: the pairs come in batches, and the source stops at once
  // when the sink asks.
  orvale::clearLayoutGlyphs(kerning.glyphs);
  for (int g = 0; g < 256; ++g) {
    orvale::addLayoutGlyph(kerning.glyphs, static_cast<std::uint16_t>(10 + g));
    for (int right = 0; right < 256; ++right) orvale::storeTotal(kerning, g, right, 1);
    for (std::uint64_t& bits : kerning.kerned[g]) bits = ~std::uint64_t{0};
  }
  Sink every;
  source.readPairs(every);
  EXPECT_EQ(every.pairs.size(), 65536u);
  Sink one;
  one.stopAfter = 1;
  source.readPairs(one);
  EXPECT_EQ(one.calls, 1);
  EXPECT_EQ(one.pairs.size(), static_cast<std::size_t>(orvale::kKernBatchMax));
}

// --- the glyph set -------------------------------------------------------------------------------

TEST(LayoutGlyphs, TheSetAscendsHoldsEachGlyphOnceAndTakes256) {
  orvale::LayoutGlyphs glyphs;
  orvale::clearLayoutGlyphs(glyphs);
  for (const int glyph : {30, 10, 20, 10, 65535, 0}) {
    EXPECT_TRUE(orvale::addLayoutGlyph(glyphs, static_cast<std::uint16_t>(glyph)));
  }
  EXPECT_EQ(std::vector<std::uint16_t>(glyphs.glyph, glyphs.glyph + glyphs.count),
            (std::vector<std::uint16_t>{0, 10, 20, 30, 65535}));
  EXPECT_EQ(orvale::slotOfGlyph(glyphs, 20), 2);
  EXPECT_EQ(orvale::slotOfGlyph(glyphs, 21), -1);
  for (std::uint16_t glyph = 1000; glyphs.count < orvale::kLayoutGlyphMax; ++glyph) {
    ASSERT_TRUE(orvale::addLayoutGlyph(glyphs, glyph));
  }
  EXPECT_FALSE(orvale::addLayoutGlyph(glyphs, 999));
  EXPECT_TRUE(orvale::addLayoutGlyph(glyphs, 1000));  // already there
  EXPECT_EQ(glyphs.count, orvale::kLayoutGlyphMax);
  EXPECT_EQ(orvale::slotOfGlyph(glyphs, 999), -1);
}

TEST(LayoutGlyphs, TheCodedGlyphsAreTheDistinctGlyphsOfTheCodes) {
  static orvale::FontJob job;
  job.codesByGlyph.count = 0;
  const std::pair<int, int> rows[] = {{3, 65}, {3, 66}, {7, 32}, {9000, 200}, {9000, 201}};
  for (const auto& [glyph, code] : rows) {
    job.codesByGlyph.glyph[job.codesByGlyph.count] = static_cast<std::uint16_t>(glyph);
    job.codesByGlyph.code[job.codesByGlyph.count++] = static_cast<std::uint8_t>(code);
  }
  orvale::LayoutGlyphs glyphs;
  orvale::codedGlyphs(job, glyphs);
  EXPECT_EQ(std::vector<std::uint16_t>(glyphs.glyph, glyphs.glyph + glyphs.count),
            (std::vector<std::uint16_t>{3, 7, 9000}));
}

}  // namespace
