// The features of -f in the encoding road, on built fonts: the codes' glyphs go through the
// substitutions, and their metrics, kerns, ligatures and driver names are those of the
// substituted glyphs; a feature the font lacks is ignored with one warning; the result tells
// which features were applied.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "encoding_road.h"
#include "feature_road.h"
#include "layout_builder.h"
#include "pl_file.h"
#include "substitution_builder.h"

namespace {

using namespace layout_fixture;

// Glyph g is 100 * g units wide at 1000 units per em, so a width names its glyph.
constexpr std::uint16_t kA = 1, kB = 2, kF = 3, kI = 4, kFi = 5, kASc = 6, kBSc = 7, kFSc = 8,
                        kISc = 9, kFiSc = 10;
const std::vector<std::string> kGlyphNames = {".notdef", "a",    "b",    "f",    "i",     "fi",
                                              "a.sc",    "b.sc", "f.sc", "i.sc", "f_i.sc"};

// a, b, f, i by name or through the Unicode map; fi at 0x1C.
const road::Names kNames = {{'a', "a"}, {'b', "b"}, {'f', "f"}, {'i', "i"}, {0x1C, "fi"}};

// smcp: the letters to their small capitals; liga: f i and f.sc i.sc; kern: a b and a.sc b.sc.
std::vector<fixture::Table> layoutTables() {
  const Bytes gsub = layoutTable(
      oneScript({{"smcp", {0}}, {"liga", {1}}},
                {Lookup{1, 0, {singleSubst2({{kA, kASc}, {kB, kBSc}, {kF, kFSc}, {kI, kISc}})}},
                 Lookup{4, 0, {ligatureSubst({{{kF, kI}, kFi}, {{kFSc, kISc}, kFiSc}})}}}),
      kGsubExtension);
  const Bytes gpos =
      kernTable({pairPos1({{kA, {{kB, advance(-80)}}}, {kASc, {{kBSc, advance(-50)}}}})});
  return {{"GSUB", gsub}, {"GPOS", gpos}};
}

fixture::Bytes letterFont(bool glyphNames) {
  fixture::FontRecipe recipe = road::glyphsFont(10);
  if (glyphNames) recipe.glyphNames = kGlyphNames;
  recipe.cmapSubtables = {fixture::unicodeFormat4({{'a', kA}, {'b', kB}, {'f', kF}, {'i', kI}})};
  std::vector<fixture::Table> tables = recipe.tables();
  for (const fixture::Table& table : layoutTables()) tables.push_back(table);
  return fixture::buildFont(tables);
}

double widthOf(const plfile::PlFile& pl, int code) {
  const auto it = pl.chars.find(code);
  return it == pl.chars.end() ? -1 : it->second.width;
}

TEST(Features, SubstitutedGlyphsGiveTheMetricsKernsAndLigatures) {
  const auto encoding = road::readEncoding(road::encodingText(kNames));
  struct Case {
    std::string name;
    std::vector<std::string> features;
    std::vector<double> widths;  // of a, b, f, i and fi
    double kern;                 // of a b
    int fi;                      // the glyph of the ligature of f i
  };
  const std::vector<Case> cases = {
      {"without -f", {}, {0.1, 0.2, 0.3, 0.4, 0.5}, -0.08, kFi},
      {"small capitals", {"smcp"}, {0.6, 0.7, 0.8, 0.9, 1.0}, -0.05, kFiSc},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const road::FeatureConversion conversion =
        road::convertWithFeatures(letterFont(true), *encoding, {c.features});
    ASSERT_EQ(conversion.result, 0) << conversion.console;
    EXPECT_EQ(conversion.featuresApplied, c.features.empty() ? 0u : 1u);
    const plfile::PlFile pl = plfile::parsePl(conversion.pl);
    ASSERT_EQ(pl.error, "");
    const std::vector<double> widths = {widthOf(pl, 'a'), widthOf(pl, 'b'), widthOf(pl, 'f'),
                                        widthOf(pl, 'i'), widthOf(pl, 0x1C)};
    EXPECT_EQ(widths, c.widths);
    ASSERT_EQ(pl.kerns.count('a'), 1u);
    ASSERT_EQ(pl.kerns.at('a').size(), 1u);
    EXPECT_EQ(pl.kerns.at('a')[0].right, 'b');
    EXPECT_DOUBLE_EQ(pl.kerns.at('a')[0].amount, c.kern);
    // f i ligates to the code fi, which has the glyph of the ligature: f_i.sc with small caps
    // (its name stands for f i, and no code had that glyph).
    ASSERT_EQ(pl.ligs.count('f'), 1u);
    EXPECT_EQ(pl.ligs.at('f')[0].right, 'i');
    EXPECT_EQ(pl.ligs.at('f')[0].result, 0x1C);
    EXPECT_EQ(conversion.glyph[0x1C], c.fi);
    EXPECT_EQ(conversion.console.find("feature"), std::string::npos) << conversion.console;
  }
}

TEST(Features, AFeatureTheFontLacksIsIgnoredWithOneWarning) {
  const auto encoding = road::readEncoding(road::encodingText(kNames));
  const auto warning = [](const std::string& tag) {
    return "test.ttf: The font has no feature `" + tag +
           "' for Latin text (script latn, else DFLT); it is ignored.\n";
  };
  const road::FeatureConversion some =
      road::convertWithFeatures(letterFont(true), *encoding, {{"onum", "smcp", "ss01"}, false, 10});
  ASSERT_EQ(some.result, 0) << some.console;
  EXPECT_EQ(some.featuresApplied, 2u);  // smcp, the second
  EXPECT_EQ(some.console, warning("onum") + warning("ss01"));
  EXPECT_EQ(some.glyph['a'], kASc);
  EXPECT_NE(some.pl.find("(COMMENT TrueType: GSUB: Codes with substituted glyphs: 4)"),
            std::string::npos)
      << some.pl;

  // No GSUB table at all: every feature is missing, and the codes keep their glyphs.
  fixture::FontRecipe plain = road::glyphsFont(10);
  plain.glyphNames = kGlyphNames;
  const road::FeatureConversion none =
      road::convertWithFeatures(plain.build(), *encoding, {{"smcp", "onum"}});
  ASSERT_EQ(none.result, 0) << none.console;
  EXPECT_EQ(none.featuresApplied, 0u);
  EXPECT_EQ(none.console, warning("smcp") + warning("onum"));
  EXPECT_EQ(none.glyph['a'], kA);
}

// With -m the drivers find a substituted glyph by its own name, which the glyph list's suffix
// rule turns back into its letter; a font without glyph names gets index<N>, with one warning.
TEST(Features, SubstitutedGlyphsAreNamedForTheDrivers) {
  const auto encoding = road::readEncoding(road::encodingText(kNames));
  const road::FeatureConversion named =
      road::convertWithFeatures(letterFont(true), *encoding, {{"smcp"}, true});
  ASSERT_EQ(named.result, 0) << named.console;
  EXPECT_EQ(named.names['a'], "a.sc");
  EXPECT_EQ(named.names['i'], "i.sc");
  EXPECT_EQ(named.names[0x1C], "f_i.sc");
  EXPECT_EQ(named.console, "");

  const road::FeatureConversion unnamed =
      road::convertWithFeatures(letterFont(false), *encoding, {{"smcp"}, true});
  ASSERT_EQ(unnamed.result, 0) << unnamed.console;
  EXPECT_EQ(unnamed.names['a'], "index6");
  EXPECT_EQ(unnamed.names['i'], "index9");
  EXPECT_EQ(unnamed.names[0x1C], "index10");
  EXPECT_EQ(unnamed.console,
            "test.ttf: 5 glyphs chosen by OpenType features or ligatures have no name in the "
            "font: the companion encoding calls them index<N> (the glyph number), which pdfTeX "
            "finds; dvipdfmx cannot place these glyphs.\n");
  // Without -f the same font's letters are named through the Unicode map; fi, which the map
  // lacks, takes the glyph of the ligature f i, which has no name either.
  const road::FeatureConversion plain =
      road::convertWithFeatures(letterFont(false), *encoding, {{}, true});
  EXPECT_EQ(plain.names['a'], "uni0061");
  EXPECT_EQ(plain.names[0x1C], "index5");
  EXPECT_EQ(plain.console,
            "test.ttf: 1 glyph chosen by OpenType features or ligatures has no name in the font: "
            "the companion encoding calls it index<N> (the glyph number), which pdfTeX finds; "
            "dvipdfmx cannot place this glyph.\n");
}

}  // namespace
