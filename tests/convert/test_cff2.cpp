// Variable fonts with CFF2 outlines in the encoding road: at each named instance and -x location
// every code's width (hmtx and HVAR), height and depth (the charstrings' blends at the location)
// equal those fontTools' glyph set gives there, and its advance HarfBuzz's; GPOS kerning with
// device deltas as HarfBuzz kerns; charstrings and tables whose blends cannot be taken.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "encoding_road.h"
#include "harfbuzz_shaper.h"
#include "instance_checks.h"
#include "layout_builder.h"
#include "pl_file.h"
#include "support.h"
#include "variation_fonts.h"
#include "variation_oracle.h"

namespace {

namespace cff = fixture::cff;
using var_fonts::Cff2FontRecipe;

// A non-negative instance picks a named instance; a negative one makes the settings' own location
// decide. The settings hold a bare pointer to the encoding, so the caller's encoding must outlive
// the call.
support::Conversion convertAt(const fixture::Bytes& font, const orvale::Encoding& encoding,
                              int instance, const std::string& location) {
  support::Settings settings;
  settings.encoding = &encoding;
  settings.quiet = 1;
  settings.instance = instance >= 0 ? instance : orvale::kSettingsLocation;
  instcheck::setLocation(settings, location);
  return support::convert(font, settings);
}

// A and B kern with device deltas of GDEF's store, which has the regions of the CFF2 store.
void addKerning(Cff2FontRecipe& font) {
  namespace lf = layout_fixture;
  // The pair holds outer index 0 and the given inner index, which is a row of deltas in the first
  // ItemVariationData of the store below.
  const auto varied = [](std::int16_t advance, int inner) {
    lf::Value value = lf::advance(advance);
    value.xAdvanceVariation = std::pair<int, int>{0, inner};
    return value;
  };
  // 16384 is 1.0 in F2Dot14, so each region rises from the default to the positive end of one axis
  // and ignores the other. With the first axis at 1 and the second at 0, row 0 turns -60 into -90
  // and row 1 turns 10 into 35.
  const fixture::Bytes store = var_fixture::itemVariationStore(
      2, {{{0, 16384, 16384}, {0, 0, 0}}, {{0, 0, 0}, {0, 16384, 16384}}},
      {{{0, 1}, {{-30, 12}, {25, -8}}}});
  lf::Gdef gdef;
  gdef.minorVersion = 3;
  gdef.variationStore = store;
  // The value format holds for the whole pair subtable, so B A is written with a device field too,
  // although its -15 does not vary.
  const std::uint16_t withDevice = lf::kXAdvance | lf::kXAdvDevice;
  font.recipe.extraTables = {
      {"GDEF", lf::gdefTable(gdef)},
      {"GPOS", lf::kernTable({lf::pairPos1(
                   {{1, {{2, varied(-60, 0)}, {3, varied(10, 1)}}}, {2, {{1, lf::advance(-15)}}}},
                   withDevice)})}};
}

// The parameter chooses the FDSelect format: false for 3, true for 4.
class Cff2Instances : public testing::TestWithParam<bool> {};

TEST_P(Cff2Instances, CodesAreFontToolsAndAdvancesAndKernsHarfBuzzs) {
  SKIP_WITHOUT_FONTTOOLS();
  Cff2FontRecipe font = var_fonts::cff2Font(GetParam());
  addKerning(font);
  const fixture::Bytes bytes = font.build();
  support::TempDir dir;
  dir.write("font.otf", bytes);
  // The same text goes to the file that fontTools reads and to the encoding that the conversion
  // uses, so both sides map codes alike.
  const std::string encodingText = instcheck::builtFontEncoding(6);
  dir.write("test.enc", encodingText);
  const auto encoding = road::readEncoding(encodingText);
  struct Run {
    int instance;
    std::string location;
  };
  // For the runs with an instance, the location must spell out that instance's coordinates,
  // because fontTools and HarfBuzz are given the location alone. The runs with -1 convert at the
  // location itself.
  const std::vector<Run> runs = {{0, "wght=100,wdth=100"}, {1, "wght=900,wdth=75"},
                                 {2, "wght=650,wdth=125"}, {-1, "wght=400,wdth=100"},
                                 {-1, "wght=250,wdth=90"}, {-1, "wght=800,wdth=110"}};
  int compared = 0;
  int kerned = 0;
  for (const Run& run : runs) {
    SCOPED_TRACE(run.location);
    const support::Conversion converted = convertAt(bytes, *encoding, run.instance, run.location);
    ASSERT_EQ(converted.result, 0) << converted.console;
    EXPECT_EQ(converted.console, "");
    const plfile::PlFile pl = plfile::parsePl(converted.pl);
    ASSERT_EQ(pl.error, "");
    const instcheck::FontToolsCodes expected =
        instcheck::fontToolsCodes(dir.path / "font.otf", dir.path / "test.enc", run.location);
    ASSERT_EQ(expected.error, "");
    int codes = 0;
    const std::vector<std::string> problems = instcheck::characterDifferences(pl, expected, codes);
    EXPECT_TRUE(problems.empty()) << testing::PrintToString(problems);
    EXPECT_EQ(codes, 5);
    compared += codes;

    const varcheck::HarfBuzzFont harfBuzz(bytes, run.location);
    for (const auto& [code, metrics] : expected.codes) {
      EXPECT_EQ(harfBuzz.advance(static_cast<unsigned>(metrics.glyph)), metrics.advance) << code;
    }
    hbtest::Shaper shaper(harfBuzz.font(), "kern");
    for (int left = 0x41; left <= 0x45; ++left) {
      std::map<int, double> kerns;
      if (pl.kerns.count(left) != 0) {
        for (const plfile::Kern& kern : pl.kerns.at(left)) kerns[kern.right] = kern.amount;
      }
      for (int right = 0x41; right <= 0x45; ++right) {
        const hbtest::Shaped shaped =
            shaper.shape({static_cast<hb_codepoint_t>(left), static_cast<hb_codepoint_t>(right)});
        // Codes 0x41 to 0x45 are glyphs 1 to 5. Taking the glyph's plain advance from its advance
        // before the right glyph leaves the kern.
        const int theirs =
            shaped.advances[0] - harfBuzz.advance(static_cast<unsigned>(left - 0x40));
        // PL kerns are fractions of the em, so -0.09 becomes -90 units. A pair that the PL lacks
        // counts as 0, which HarfBuzz must then give as well.
        const int ours =
            kerns.count(right) != 0 ? static_cast<int>(std::lround(kerns.at(right) * 1000)) : 0;
        EXPECT_EQ(ours, theirs) << left << " " << right;
        kerned += theirs != 0;
      }
    }
  }
  // A B, A C and B A kern at each location. Their deltas cannot cancel the base values: A C, the
  // closest to zero, stays between 10 - 8 = 2 and 10 + 25 = 35. A lower count would mean that
  // kerning was not applied.
  EXPECT_EQ(kerned, 3 * static_cast<int>(runs.size()));
  std::printf("[ fontTools ] CFF2, FDSelect format %d: %d codes at %zu locations agree\n",
              GetParam() ? 4 : 3, compared, runs.size());
}

INSTANTIATE_TEST_SUITE_P(FdSelect, Cff2Instances, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& param) {
                           return std::string(param.param ? "Format4" : "Format3");
                         });

// A charstring whose blend lacks its arguments or names an ItemVariationData the store lacks gets
// no outline, with the warning; a variation store that does not fit refuses the font.
TEST(Cff2Faults, BlendsThatCannotBeTakenAndDamagedStores) {
  const auto encoding = road::readEncoding(instcheck::builtFontEncoding(6));
  struct Case {
    const char* what;
    Cff2FontRecipe font;
    int result;
    std::string console;
  };
  // A blend of 2 values needs 2 defaults and 2 deltas per region before the count, at least four
  // operands; here there are three.
  Cff2FontRecipe shortBlend = var_fonts::cff2Font();
  shortBlend.cff2.charStrings[1] = cff::charstring({50, 0, 20, 2, "blend", "rmoveto"});
  Cff2FontRecipe farIndex = var_fonts::cff2Font();
  farIndex.cff2.charStrings[2] = cff::charstring({2, "vsindex", 0, 0, "rmoveto"});
  // A CFF2 font without a store, whose charstrings do not blend.
  Cff2FontRecipe noStore = var_fonts::cff2Font();
  // With the store gone, whatever refers to variations must go too: the blending charstrings and
  // HVAR. A single font dict also needs no FDSelect.
  noStore.cff2.variationStore.clear();
  // Glyph 1 starts at -20 and rises 720 to 700, hence the height 0.7 and the depth 0.02 expected
  // below.
  noStore.cff2.charStrings = {cff::charstring({0, 0, "rmoveto", 100, 700, "rlineto"}),
                              cff::charstring({0, -20, "rmoveto", 100, 720, "rlineto"})};
  noStore.recipe.glyphs.resize(2);
  noStore.recipe.hvar.reset();
  noStore.cff2.fdArray.resize(1);
  noStore.cff2.fdSelect.clear();
  const std::vector<Case> cases = {
      {"a blend without its deltas", shortBlend, 0,
       "test.ttf: The charstrings of 1 glyph break the rules; it has no height and no depth.\n"},
      {"vsindex 2 of a store of two", farIndex, 0,
       "test.ttf: The charstrings of 1 glyph break the rules; it has no height and no depth.\n"},
      {"no variation store", noStore, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const support::Conversion converted = convertAt(c.font.build(), *encoding, 1, "");
    EXPECT_EQ(converted.result, c.result);
    EXPECT_EQ(converted.console, c.console);
    if (c.font.cff2.variationStore.empty()) {
      EXPECT_NE(converted.pl.find("(CHARACTER C A (CHARWD R 0.6000000) (CHARHT R 0.7000000) "
                                  "(CHARDP R 0.0200000) )"),
                std::string::npos)
          << converted.pl;
    }
  }
  // A store whose length runs past the table.
  Cff2FontRecipe font = var_fonts::cff2Font();
  std::vector<fixture::Table> tables = font.tables();
  const cff::BuiltCff built = cff::buildCff2(font.cff2);
  fixture::Bytes damaged = built.bytes;
  // The CFF2 variation store begins with a 16-bit length, so this changes the stated length and
  // leaves the data as it was.
  layout_fixture::putU16(damaged, built.variationStore, 0xFFFF);
  const support::Conversion refused = convertAt(
      fixture::buildFont(fixture::replaced(tables, "CFF2", damaged), 0x4F54544F), *encoding, 1, "");
  EXPECT_EQ(refused.result, -1);
  EXPECT_EQ(refused.console,
            "test.ttf: The `CFF2' table cannot be read: the CFF2 variation store does not fit the "
            "table.\n");
}

}  // namespace
