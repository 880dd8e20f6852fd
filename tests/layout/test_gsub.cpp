// GSUB ligature rules of the layout module on tables built in the test: two-component ligatures,
// chains of three and more components, components and results outside the set, the first rule
// for a pair, lookup flags, extension lookups, the `liga' and required features, damaged parts and
// the limits.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "layout_builder.h"

namespace {

using namespace layout_fixture;
using Rules = std::vector<std::tuple<int, int, int>>;

// Glyph numbers.
constexpr std::uint16_t f = 30;
constexpr std::uint16_t i = 31;
constexpr std::uint16_t l = 32;
constexpr std::uint16_t ff = 40;
constexpr std::uint16_t fi = 41;
constexpr std::uint16_t fl = 42;
constexpr std::uint16_t ffi = 43;
constexpr std::uint16_t ffl = 44;
constexpr std::uint16_t fff = 45;
constexpr std::uint16_t fffi = 46;
constexpr std::uint16_t mark = 50;
constexpr std::uint16_t x = 51;
constexpr std::uint16_t kNotInSet = 99;

const std::vector<std::uint16_t> kGlyphs = {f, i, l, ff, fi, fl, ffi, ffl};
const std::string kGsubWarning = "test.ttf: Some damaged parts of the `GSUB' table were skipped.\n";

Lookup ligatures(std::vector<Ligature> list, std::uint16_t flag = 0) {
  return Lookup{4, flag, {ligatureSubst(list)}};
}
Bytes ligaTable(std::vector<Lookup> lookups) {
  std::vector<std::uint16_t> all;
  for (std::size_t n = 0; n < lookups.size(); ++n) all.push_back(static_cast<std::uint16_t>(n));
  return layoutTable(oneScript({{"liga", all}}, std::move(lookups)), kGsubExtension);
}
ModuleRun liga(const Bytes& gsub, const std::vector<std::uint16_t>& glyphs = kGlyphs,
               const Bytes& gdef = {}, int infoLevel = 0) {
  return runGsub(Tables{gdef, {}, gsub}, glyphs, infoLevel);
}

// --- the rules
// ------------------------------------------------------------------------------------

TEST(GsubLigatures, TwoComponentsGiveARuleWhenComponentsAndResultAreInTheSet) {
  const ModuleRun run = liga(ligaTable({ligatures({
      {{f, i}, fi},
      {{f, l}, fl},
      {{f, x}, fi},         // x is not in the set
      {{f, f}, kNotInSet},  // nor is the result
      {{f}, ff},            // one component: no rule of two
      {{i, f, f, l}, ffl},  // i f f cannot be made
  })}));
  EXPECT_EQ(run.rules, (Rules{{f, i, fi}, {f, l, fl}}));
  EXPECT_FALSE(run.rulesFull);
  EXPECT_EQ(run.console, "");
}

TEST(GsubLigatures, ThreeComponentsAndMoreChainThroughTheLigatureOfTheLeadingOnes) {
  const Lookup fLigatures = ligatures({{{f, f, i}, ffi},
                                       {{f, f, l}, ffl},
                                       {{f, f, f, i}, fffi},
                                       {{f, f}, ff},
                                       {{f, i}, fi},
                                       {{f, f, f}, fff}});
  struct Case {
    std::string name;
    std::vector<std::uint16_t> glyphs;
    Rules expected;
  };
  const std::vector<Case> cases = {
      {"ff in the set", kGlyphs, {{ff, i, ffi}, {ff, l, ffl}, {f, f, ff}, {f, i, fi}}},
      {"ff not in the set", {f, i, l, fi, ffi, ffl}, {{f, i, fi}}},
      // f f comes before f f f in the set, so a shaper makes ff f of f f f: no rule ff f.
      {"four components through fff", {f, i, ff, fff, fffi}, {{fff, i, fffi}, {f, f, ff}}},
      {"the leading components need not be in the set", {i, ff, ffi}, {{ff, i, ffi}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(liga(ligaTable({fLigatures}), c.glyphs).rules, c.expected);
  }
}

TEST(GsubLigatures, TheLeadingLigatureMayComeFromAnyChosenLookupButNotFromOthers) {
  const Lookup ffiOnly = ligatures({{{f, f, i}, ffi}});
  const Lookup ffOnly = ligatures({{{f, f}, ff}});
  EXPECT_EQ(liga(ligaTable({ffiOnly, ffOnly})).rules, (Rules{{ff, i, ffi}, {f, f, ff}}));
  // ff made by a lookup of another feature only.
  const Bytes otherFeature =
      layoutTable(oneScript({{"liga", {0}}, {"dlig", {1}}}, {ffiOnly, ffOnly}), kGsubExtension);
  EXPECT_EQ(liga(otherFeature).rules, Rules{});
}

// A shaper tries the lookups in order, and the ligatures of a set in order: a ligature whose first
// components an earlier one takes is never made of its components, and gives no rule.
TEST(GsubLigatures, ALigatureTheShaperNeverMakesGivesNoRule) {
  const Bytes earlierLookup =
      ligaTable({ligatures({{{f, f}, ff}}), ligatures({{{f, f, i}, ffi}, {{f, i}, fi}})});
  EXPECT_EQ(liga(earlierLookup).rules, (Rules{{f, f, ff}, {f, i, fi}}));
  const Bytes earlierInTheSet = ligaTable({ligatures({{{f, f}, ff}, {{f, f, i}, ffi}})});
  EXPECT_EQ(liga(earlierInTheSet).rules, (Rules{{f, f, ff}}));
  // f f i first: each is made of its components.
  const Bytes longestFirst = ligaTable({ligatures({{{f, f, i}, ffi}, {{f, f}, ff}})});
  EXPECT_EQ(liga(longestFirst).rules, (Rules{{ff, i, ffi}, {f, f, ff}}));
  // An earlier two-component ligature whose glyph is outside the set still comes first.
  const Bytes outsideFirst =
      ligaTable({ligatures({{{f, i}, kNotInSet}}), ligatures({{{f, i}, fi}})});
  EXPECT_EQ(liga(outsideFirst).rules, Rules{});
}

TEST(GsubLigatures, TheFirstRuleForAPairIsKept) {
  const Bytes twoLookups = ligaTable(
      {ligatures({{{f, i}, fi}, {{f, i}, fl}}), ligatures({{{f, i}, ffi}, {{f, l}, fl}})});
  EXPECT_EQ(liga(twoLookups).rules, (Rules{{f, i, fi}, {f, l, fl}}));
  // A chain rule and a two-component rule for the same pair: the first in lookup order.
  const Bytes chainFirst =
      ligaTable({ligatures({{{f, f, i}, ffi}, {{f, f}, ff}}), ligatures({{{ff, i}, ffl}})});
  EXPECT_EQ(liga(chainFirst).rules, (Rules{{ff, i, ffi}, {f, f, ff}}));
}

TEST(GsubLigatures, CoverageOfRangesGivesTheSameRules) {
  const std::vector<Ligature> list = {{{f, i}, fi}, {{i, l}, fl}, {{l, f}, ff}, {{ff, i}, ffi}};
  const Bytes ranges = ligaTable({Lookup{4, 0, {ligatureSubst(list, true)}}});
  EXPECT_EQ(liga(ranges).rules, liga(ligaTable({ligatures(list)})).rules);
  EXPECT_EQ(liga(ranges).rules, (Rules{{f, i, fi}, {i, l, fl}, {l, f, ff}, {ff, i, ffi}}));
}

// --- flags, extensions and features
// ---------------------------------------------------------------

TEST(GsubLigatures, AGlyphTheLookupSkipsIsNoComponent) {
  // GDEF: f and i are base glyphs, fi a ligature, the mark a mark.
  const Bytes gdef =
      gdefTable(Gdef{0, classDef2({{f, i, 1}, {fi, fi, 2}, {mark, mark, 3}}), {}, {}});
  const std::vector<std::uint16_t> glyphs = {f, i, fi, ffi, mark, x};
  struct Case {
    std::string name;
    std::uint16_t flag;
    Rules expected;
  };
  // The ligatures: f mark -> x, f f i -> ffi (through f f -> fi), f f -> fi and fi x -> ffi. The
  // glyph made of the leading components is no component of the font's ligature, so the flags do
  // not ask about it.
  const std::vector<Case> cases = {
      {"no flags", 0, {{f, mark, x}, {fi, i, ffi}, {f, f, fi}, {fi, x, ffi}}},
      {"IgnoreLigatures", 0x0004, {{f, mark, x}, {fi, i, ffi}, {f, f, fi}}},
      {"IgnoreMarks", 0x0008, {{fi, i, ffi}, {f, f, fi}, {fi, x, ffi}}},
      {"IgnoreBaseGlyphs", 0x0002, {{fi, x, ffi}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes gsub = ligaTable(
        {ligatures({{{f, mark}, x}, {{f, f, i}, ffi}, {{f, f}, fi}, {{fi, x}, ffi}}, c.flag)});
    EXPECT_EQ(liga(gsub, glyphs, gdef).rules, c.expected);
  }
}

TEST(GsubLigatures, ExtensionLookupsAndTheRequiredFeatureGiveLigatures) {
  Lookup extension = ligatures({{{f, i}, fi}});
  extension.extension = true;
  Layout layout = oneScript({{"kern", {1}}, {"liga", {0}}, {"rqd ", {2}}},
                            {extension, ligatures({{{f, l}, fl}}), ligatures({{{f, f}, ff}})});
  layout.scripts[0].defaultLangSys->required = 2;
  const ModuleRun run = liga(layoutTable(layout, kGsubExtension), kGlyphs, {}, 10);
  EXPECT_EQ(run.rules, (Rules{{f, i, fi}, {f, f, ff}}));
  EXPECT_EQ(linesWith(run.comments, "(COMMENT TrueType: GSUB: Ligature rules: 2)"), 1)
      << run.comments;
  EXPECT_EQ(linesWith(run.comments, "GSUB: Lookup 0: lookupType 4 (extension)"), 1) << run.comments;
  EXPECT_EQ(run.console, "");
}

// --- damaged parts and limits
// ---------------------------------------------------------------------

TEST(GsubDamage, ADamagedSubtableIsSkippedTheRestIsUsedAndTheTableWarnsOnce) {
  // Lookup 0: a subtable to damage (f i -> fi, f l -> fl), then an intact one (f i -> ffi).
  // Lookup 1: f f -> ff.
  const Bytes damaged = ligatureSubst({{{f, i}, fi}, {{f, l}, fl}});
  // Within the subtable: coverage at 8 (6 bytes), the LigatureSet at 14: count, two offsets,
  // then the ligatures (6 bytes each) at 6 and 12 from the set.
  struct Case {
    std::string name;
    std::function<void(Bytes&, std::uint32_t)> damage;
    int skipped;
  };
  const std::vector<Case> cases = {
      {"a ligature offset outside the table",
       [](Bytes& t, std::uint32_t s) { putU16(t, s + 16, 0xFFF0); }, 1},
      {"a component count running past the table",
       [](Bytes& t, std::uint32_t s) { putU16(t, s + 14 + 12 + 2, 0xFFFF); }, 1},
      {"a ligature count running past the table",
       [](Bytes& t, std::uint32_t s) { putU16(t, s + 14, 0xFFFF); }, 1},
      {"a LigatureSet offset outside the table",
       [](Bytes& t, std::uint32_t s) { putU16(t, s + 6, 0xFFF0); }, 1},
      {"the coverage outside the table",
       [](Bytes& t, std::uint32_t s) { putU16(t, s + 2, 0xFFF0); }, 1},
      {"a subtable of format 2", [](Bytes& t, std::uint32_t s) { putU16(t, s, 2); }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LayoutParts parts;
    Bytes gsub = layoutTable(
        oneScript({{"liga", {0, 1}}}, {Lookup{4, 0, {damaged, ligatureSubst({{{f, i}, ffi}})}},
                                       ligatures({{{f, f}, ff}})}),
        kGsubExtension, &parts);
    ASSERT_EQ(liga(gsub).rules, (Rules{{f, i, fi}, {f, l, fl}, {f, f, ff}}));
    c.damage(gsub, parts.subtable[0][0]);
    const ModuleRun run = liga(gsub, kGlyphs, {}, 10);
    EXPECT_EQ(run.rules, (Rules{{f, i, ffi}, {f, f, ff}}));
    EXPECT_EQ(run.console, kGsubWarning);
    EXPECT_EQ(linesWith(run.comments, "GSUB: Skipped: "), c.skipped) << run.comments;
  }
}

TEST(GsubLimits, Past4096RulesTheRestAreLeftOutWithAComment) {
  // 64 first glyphs by 65 second glyphs, each pair to glyph 250: 4,160 rules wanted.
  std::vector<Ligature> list;
  std::vector<std::uint16_t> glyphs = {250};
  for (std::uint16_t first = 0; first < 64; ++first) glyphs.push_back(first);
  for (std::uint16_t second = 100; second < 165; ++second) glyphs.push_back(second);
  for (std::uint16_t first = 0; first < 64; ++first) {
    for (std::uint16_t second = 100; second < 165; ++second) list.push_back({{first, second}, 250});
  }
  const ModuleRun run = liga(ligaTable({ligatures(list)}), glyphs, {}, 10);
  ASSERT_EQ(run.rules.size(), 4096u);
  EXPECT_TRUE(run.rulesFull);
  EXPECT_EQ(run.rules.back(), std::make_tuple(63, 100 + 4095 - 63 * 65, 250));
  EXPECT_EQ(linesWith(run.comments, "Ligature rules: room for 4096 only; the rest are left out"), 1)
      << run.comments;
  EXPECT_EQ(run.console, "");
}

TEST(GsubLimits, LigatureSetsPointingAtOneAnotherCannotHoldTheRun) {
  // 1,000 covered glyphs share one LigatureSet of 5,000 offsets to one ligature: five million
  // visits in a table of 14 KB.
  fixture::Writer w;
  const unsigned covered = 1000;
  const unsigned count = 5000;
  const unsigned coverage = 6 + 2 * covered;
  const unsigned set = coverage + 4 + 2 * covered;
  w.u16(1).u16(coverage).u16(covered);
  for (unsigned n = 0; n < covered; ++n) w.u16(set);
  w.u16(1).u16(covered);
  for (unsigned n = 0; n < covered; ++n) w.u16(n);
  w.u16(count);
  for (unsigned n = 0; n < count; ++n) w.u16(2 + 2 * count);
  w.u16(fi).u16(2).u16(i);
  const Bytes gsub = ligaTable({Lookup{4, 0, {w.bytes}}});
  const ModuleRun run = runGsub(Tables{{}, {}, gsub}, {30, i, fi}, 0, false);
  EXPECT_EQ(run.console,
            "test.ttf: The `GSUB' table asks for over 4194304 ligature visits; the rest were not "
            "read.\n");
}

}  // namespace
