// Conversions of built variable fonts at their instances, in the encoding road: every code's
// width, height and depth at each named instance and -x location equal those of fontTools'
// instancer (one font for each kind of gvar data, avar, HVAR and MVAR); the slant and the classes
// follow the axes; GPOS kerning with VariationIndex deltas and the FeatureVariations of GSUB and
// GPOS equal HarfBuzz's shaping at the same variations, and so do the substitutions of -f; and
// what -x does with values and tags a font does not have.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "encoding_road.h"
#include "feature_road.h"
#include "harfbuzz_shaper.h"
#include "instance_checks.h"
#include "layout_builder.h"
#include "pl_file.h"
#include "substitution_builder.h"
#include "support.h"
#include "variation_fonts.h"
#include "variation_oracle.h"

namespace {

using var_fixture::VarFontRecipe;

// The location text of a named instance of the recipe, as fontTools and HarfBuzz take it.
std::string instanceLocation(const VarFontRecipe& recipe, std::size_t instance) {
  std::string text;
  for (std::size_t axis = 0; axis < recipe.axes.size(); ++axis) {
    char value[32];
    std::snprintf(value, sizeof value, "%g", recipe.instances[instance].coordinates[axis]);
    text += (axis > 0 ? "," : "") + recipe.axes[axis].tag + "=" + value;
  }
  return text;
}

struct Converted {
  support::Conversion conversion;
  plfile::PlFile pl;
};

// The font at a named instance (instance >= 0) or at the -x location of the text.
Converted convertAt(const fixture::Bytes& font, const orvale::Encoding& encoding, int instance,
                    const std::string& location = "", std::int16_t infoLevel = 0) {
  support::Settings settings;
  settings.encoding = &encoding;
  settings.infoLevel = infoLevel;
  settings.quiet = 1;
  settings.instance = instance >= 0 ? instance : orvale::kSettingsLocation;
  instcheck::setLocation(settings, location);
  Converted converted{support::convert(font, settings), {}};
  converted.pl = plfile::parsePl(converted.conversion.pl);
  return converted;
}

class BuiltInstances : public testing::TestWithParam<var_fonts::FontCase> {};

TEST_P(BuiltInstances, EveryCodeEqualsTheInstancerAtEachNamedInstanceAndLocation) {
  SKIP_WITHOUT_FONTTOOLS();
  const VarFontRecipe recipe = GetParam().recipe();
  const fixture::Bytes bytes = recipe.build();
  support::TempDir dir;
  dir.write("font.ttf", bytes);
  const std::string encodingText =
      instcheck::builtFontEncoding(static_cast<int>(recipe.glyphs.size()));
  dir.write("test.enc", encodingText);
  const auto encoding = road::readEncoding(encodingText);
  struct Run {
    int instance;
    std::string location;
  };
  std::vector<Run> runs;
  for (std::size_t i = 0; i < recipe.instances.size(); ++i) {
    runs.push_back({static_cast<int>(i), instanceLocation(recipe, i)});
  }
  for (const std::string& location : GetParam().locations) runs.push_back({-1, location});
  int compared = 0;
  for (const Run& run : runs) {
    SCOPED_TRACE(run.location + (run.instance >= 0 ? " (named)" : " (-x)"));
    const Converted converted = convertAt(bytes, *encoding, run.instance, run.location);
    ASSERT_EQ(converted.conversion.result, 0) << converted.conversion.console;
    EXPECT_EQ(converted.conversion.console, "");
    ASSERT_EQ(converted.pl.error, "");
    const instcheck::FontToolsCodes expected =
        instcheck::fontToolsCodes(dir.path / "font.ttf", dir.path / "test.enc", run.location);
    ASSERT_EQ(expected.error, "");
    int codes = 0;
    const std::vector<std::string> problems =
        instcheck::characterDifferences(converted.pl, expected, codes);
    EXPECT_TRUE(problems.empty()) << testing::PrintToString(problems);
    EXPECT_EQ(codes, static_cast<int>(recipe.glyphs.size()) - 1);
    compared += codes;
  }
  std::printf("[ instancer ] %s: %d codes at %zu locations agree\n", GetParam().name, compared,
              runs.size());
}

INSTANTIATE_TEST_SUITE_P(Fonts, BuiltInstances, testing::ValuesIn(var_fonts::builtFontCases()),
                         var_fonts::fontCaseName);

char weightLetter(int weightClass) {
  const int weight = weightClass / 100;
  return weight <= 3 ? 'L' : weight <= 6 ? 'M' : 'B';
}
char widthLetter(int widthClass) { return widthClass <= 3 ? 'C' : widthClass <= 6 ? 'R' : 'E'; }

// slnt gives the SLANT, wght and wdth the FACE's letters, as the instancer's post and OS/2 say;
// MVAR moves the underline that -i reports.
TEST(InstanceValues, SlantClassesAndUnderlineAreTheInstancersAtEachLocation) {
  SKIP_WITHOUT_FONTTOOLS();
  const VarFontRecipe recipe = var_fonts::metricsFont();
  const fixture::Bytes bytes = recipe.build();
  support::TempDir dir;
  dir.write("font.ttf", bytes);
  const std::string encodingText = instcheck::builtFontEncoding(3);
  dir.write("test.enc", encodingText);
  const auto encoding = road::readEncoding(encodingText);
  for (const std::string location :
       {"wght=100,wdth=100,slnt=0", "wght=900,wdth=75,slnt=-12", "wght=640,wdth=125,slnt=-3"}) {
    SCOPED_TRACE(location);
    const Converted converted = convertAt(bytes, *encoding, -1, location, 10);
    ASSERT_EQ(converted.conversion.result, 0) << converted.conversion.console;
    const instcheck::FontToolsCodes expected =
        instcheck::fontToolsCodes(dir.path / "font.ttf", dir.path / "test.enc", location);
    ASSERT_EQ(expected.error, "");
    ASSERT_TRUE(expected.font.known);
    const std::string& pl = converted.conversion.pl;
    char slant[64];
    std::snprintf(slant, sizeof slant, "(SLANT R %.7f)",
                  std::tan(-expected.font.italicAngle / 180 * std::numbers::pi));
    EXPECT_NE(pl.find(slant), std::string::npos) << slant << "\n" << pl;
    const std::string face = std::string("(FACE F ") + weightLetter(expected.font.weightClass) +
                             "R" + widthLetter(expected.font.widthClass) + ")";
    EXPECT_NE(pl.find(face), std::string::npos) << face << "\n" << pl;
    EXPECT_NE(pl.find("(COMMENT TrueType: MVAR: underlinePosition: " +
                      std::to_string(expected.font.underlinePosition) + ")"),
              std::string::npos)
        << pl;
    EXPECT_NE(pl.find("(COMMENT TrueType: MVAR: underlineThickness: " +
                      std::to_string(expected.font.underlineThickness) + ")"),
              std::string::npos)
        << pl;
  }
}

// The comment that names the instance, and the named instance's own label.
TEST(InstanceValues, TheCommentNamesTheInstanceAndItsLocation) {
  const VarFontRecipe recipe = var_fonts::metricsFont();
  const auto encoding = road::readEncoding(instcheck::builtFontEncoding(3));
  const Converted named = convertAt(recipe.build(), *encoding, 1);
  ASSERT_EQ(named.conversion.result, 0) << named.conversion.console;
  EXPECT_NE(named.conversion.pl.find("(COMMENT Instance: Name260, wght 900, wdth 75, slnt -12)\n"),
            std::string::npos)
      << named.conversion.pl;
  const Converted located = convertAt(recipe.build(), *encoding, -1, "wdth=80,wght=500");
  EXPECT_NE(
      located.conversion.pl.find("(COMMENT Instance: wdth80wght500, wght 500, wdth 80, slnt 0)\n"),
      std::string::npos)
      << located.conversion.pl;
  const Converted fallback = convertAt(recipe.build(), *encoding, -1);
  EXPECT_NE(
      fallback.conversion.pl.find("(COMMENT Instance: default, wght 400, wdth 100, slnt 0)\n"),
      std::string::npos)
      << fallback.conversion.pl;
}

// -x: a value beyond its axis is clamped, a tag without an axis is left aside, each with one
// warning; a font without axes is converted as it is; named instances that fvar lacks and damaged
// variation tables are refused.
TEST(InstanceValues, LocationsOfTheSettingsAndTheirFaults) {
  const VarFontRecipe withGlyphs = var_fonts::embeddedPeaks();
  const fixture::Bytes bytes = withGlyphs.build();
  const auto encoding = road::readEncoding(instcheck::builtFontEncoding(6));
  const Converted clamped = convertAt(bytes, *encoding, -1, "wght=1200,opsz=12");
  ASSERT_EQ(clamped.conversion.result, 0);
  EXPECT_EQ(clamped.conversion.console,
            "test.ttf: wght=1200 lies outside the axis, 100 to 900; it is taken as 900.\n"
            "test.ttf: The font has no axis `opsz'; -x leaves it aside.\n");
  const Converted atMost = convertAt(bytes, *encoding, -1, "wght=900");
  EXPECT_EQ(atMost.conversion.console, "");
  EXPECT_EQ(atMost.pl.chars.size(), clamped.pl.chars.size());
  for (const auto& [code, ch] : atMost.pl.chars) {
    EXPECT_EQ(ch.widthText, clamped.pl.chars.at(code).widthText) << code;
    EXPECT_EQ(ch.heightText, clamped.pl.chars.at(code).heightText) << code;
  }

  // A font without fvar: as it is.
  fixture::FontRecipe plain = road::glyphsFont(3);
  plain.cmapSubtables = {fixture::unicodeFormat4({{0x41, 1}, {0x42, 2}})};
  support::Settings settings;
  settings.encoding = encoding.get();
  settings.quiet = 1;
  const support::Conversion asItIs = support::convert(plain.build(), settings);
  settings.instance = orvale::kSettingsLocation;
  instcheck::setLocation(settings, "wght=700");
  const support::Conversion located = support::convert(plain.build(), settings);
  EXPECT_EQ(located.result, 0);
  EXPECT_EQ(located.pl, asItIs.pl);
  EXPECT_EQ(located.console, "test.ttf: The font has no variation axes; -x leaves it as it is.\n");

  struct Fault {
    const char* what;
    fixture::Bytes font;
    int instance;
    std::string message;
  };
  std::vector<fixture::Table> tables = withGlyphs.tables();
  for (fixture::Table& table : tables) {
    if (table.tag == "gvar") table.data.resize(10);
    if (table.tag == "fvar") table.data[0] = 7;
  }
  std::vector<fixture::Table> gvarOnly = withGlyphs.tables();
  for (fixture::Table& table : gvarOnly) {
    if (table.tag == "gvar") table.data.resize(10);
  }
  const std::vector<Fault> faults = {
      {"no such named instance", bytes, 3, "test.ttf: The `fvar' table has no named instance 3.\n"},
      {"a named instance of a font without fvar", plain.build(), 0,
       "test.ttf: The font has no `fvar' table, so no named instance 0.\n"},
      {"a damaged fvar", fixture::buildFont(tables), 0,
       "test.ttf: The `fvar' or `avar' table cannot be read: a table does not hold what it "
       "says.\n"},
      {"a damaged gvar", fixture::buildFont(gvarOnly), 0,
       "test.ttf: The `gvar', `HVAR' or `MVAR' table cannot be read: a table does not hold what "
       "it says.\n"},
  };
  for (const Fault& fault : faults) {
    SCOPED_TRACE(fault.what);
    const Converted converted = convertAt(fault.font, *encoding, fault.instance);
    EXPECT_EQ(converted.conversion.result, -1);
    EXPECT_EQ(converted.conversion.console, fault.message);
  }
}

// A font whose GPOS kerns take VariationIndex deltas from GDEF's store (pair formats 1 and 2)
// and whose GSUB and GPOS change features by location (FeatureVariations): at each location every
// kern between two codes and every ligature are what HarfBuzz gives with those variations set.
TEST(InstanceLayout, DeviceDeltasAndFeatureVariationsAreHarfBuzzsAtEachLocation) {
  using layout_fixture::Value;
  namespace lf = layout_fixture;
  constexpr std::uint16_t A = 1, B = 2, C = 3, D = 4, E = 5, F = 6;
  VarFontRecipe recipe = var_fonts::weightFont();
  recipe.glyphs = {var_fonts::outline(500, {var_fixture::box(50, 0, 450, 700)})};
  for (int g = 1; g <= 6; ++g) {
    recipe.glyphs.push_back(var_fonts::outline(static_cast<std::uint16_t>(400 + 50 * g),
                                               {var_fixture::box(40, 0, 360, 600 + 10 * g)}));
  }
  const fixture::Bytes store = var_fixture::itemVariationStore(
      1, {{{0, 16384, 16384}}, {{-16384, -16384, 0}}}, {{{0, 1}, {{-40, 20}, {15, -30}, {7, 3}}}});
  const auto varied = [](std::int16_t advance, int inner) {
    Value value = lf::advance(advance);
    value.xAdvanceVariation = std::pair<int, int>{0, inner};
    return value;
  };
  const std::uint16_t withDevice = lf::kXAdvance | lf::kXAdvDevice;
  lf::PairClasses classes{lf::coverage1({E, F}),
                          lf::classDef1(E, {1, 0}),
                          lf::classDef1(A, {1, 2}),
                          2,
                          3,
                          {{{}, {}, varied(0, 0)}, {{}, varied(-30, 2), {}}},
                          withDevice};
  lf::Layout gposLayout = lf::oneScript(
      {{"kern", {0, 1}}}, {lf::Lookup{2,
                                      0,
                                      {lf::pairPos1({{A, {{B, varied(-50, 0)}, {C, varied(0, 1)}}},
                                                     {D, {{A, lf::advance(20)}}}},
                                                    withDevice)}},
                           lf::Lookup{2, 0, {lf::pairPos2(classes)}},
                           lf::Lookup{2, 0, {lf::pairPos1({{A, {{D, lf::advance(-70)}}}})}}});
  gposLayout.featureVariations = {{{{0, 8192, 16384}}, {{0, {0, 2}}}}};
  lf::Layout gsubLayout =
      lf::oneScript({{"liga", {0}}}, {lf::Lookup{4, 0, {lf::ligatureSubst({{{A, B}, F}})}},
                                      lf::Lookup{4, 0, {lf::ligatureSubst({{{A, C}, E}})}}});
  gsubLayout.featureVariations = {{{{0, -16384, -8192}}, {{0, {1}}}}};
  lf::Gdef gdef;
  gdef.minorVersion = 3;
  gdef.variationStore = store;
  recipe.extraTables = {{"GDEF", lf::gdefTable(gdef)},
                        {"GPOS", lf::layoutTable(gposLayout, lf::kGposExtension)},
                        {"GSUB", lf::layoutTable(gsubLayout, lf::kGsubExtension)}};
  const fixture::Bytes bytes = recipe.build();
  const auto encoding = road::readEncoding(instcheck::builtFontEncoding(7));
  int kerned = 0;
  int ligated = 0;
  for (const std::string location :
       {"wght=100", "wght=250", "wght=400", "wght=520", "wght=650", "wght=900"}) {
    SCOPED_TRACE(location);
    const Converted converted = convertAt(bytes, *encoding, -1, location);
    ASSERT_EQ(converted.conversion.result, 0) << converted.conversion.console;
    ASSERT_EQ(converted.pl.error, "");
    const varcheck::HarfBuzzFont font(bytes, location);
    hbtest::Shaper kern(font.font(), "kern");
    hbtest::Shaper liga(font.font(), "liga");
    for (int left = 0x41; left <= 0x46; ++left) {
      std::map<int, double> kerns;
      std::map<int, int> ligs;
      if (converted.pl.kerns.count(left) != 0) {
        for (const plfile::Kern& k : converted.pl.kerns.at(left)) kerns[k.right] = k.amount;
      }
      if (converted.pl.ligs.count(left) != 0) {
        for (const plfile::Lig& l : converted.pl.ligs.at(left)) ligs[l.right] = l.result;
      }
      for (int right = 0x41; right <= 0x46; ++right) {
        SCOPED_TRACE(std::to_string(left) + " " + std::to_string(right));
        const std::vector<hb_codepoint_t> text = {static_cast<hb_codepoint_t>(left),
                                                  static_cast<hb_codepoint_t>(right)};
        const hbtest::Shaped ligature = liga.shape(text);
        if (ligature.glyphs.size() == 1) {
          ++ligated;
          ASSERT_EQ(ligs.count(right), 1u);
          EXPECT_EQ(ligs.at(right), 0x40 + ligature.glyphs[0]);
          continue;
        }
        EXPECT_EQ(ligs.count(right), 0u);
        const hbtest::Shaped shaped = kern.shape(text);
        const int harfBuzz = shaped.advances[0] - font.advance(static_cast<unsigned>(left - 0x40));
        const int ours =
            kerns.count(right) != 0 ? static_cast<int>(std::lround(kerns.at(right) * 1000)) : 0;
        EXPECT_EQ(ours, harfBuzz);
        kerned += harfBuzz != 0;
      }
    }
  }
  // Every lookup and each location's features had their turn.
  EXPECT_GE(kerned, 20);
  EXPECT_EQ(ligated, 6);
}

// -f at a location: the FeatureVariations of GSUB choose the lookups of smcp there, as HarfBuzz
// shaping one character with smcp alone at the same variations does.
TEST(InstanceLayout, FeatureSubstitutionsAreHarfBuzzsAtEachLocation) {
  namespace lf = layout_fixture;
  VarFontRecipe recipe = var_fonts::weightFont();
  recipe.glyphs = {var_fonts::outline(500, {var_fixture::box(50, 0, 450, 700)})};
  for (int g = 1; g <= 6; ++g) {
    recipe.glyphs.push_back(var_fonts::outline(static_cast<std::uint16_t>(400 + 50 * g),
                                               {var_fixture::box(40, 0, 360, 600 + 10 * g)}));
  }
  // smcp: A B to D E; from wght 0.5 on (normalised) A B C to E F D instead.
  lf::Layout gsub = lf::oneScript({{"smcp", {0}}},
                                  {lf::Lookup{1, 0, {lf::singleSubst1({1, 2}, 3)}},
                                   lf::Lookup{1, 0, {lf::singleSubst2({{1, 5}, {2, 6}, {3, 4}})}}});
  gsub.featureVariations = {{{{0, 8192, 16384}}, {{0, {1}}}}};
  recipe.extraTables = {{"GSUB", lf::layoutTable(gsub, lf::kGsubExtension)}};
  const fixture::Bytes bytes = recipe.build();
  const auto encoding = road::readEncoding(instcheck::builtFontEncoding(7));
  int substituted = 0;
  for (const std::string location : {"wght=100", "wght=400", "wght=650", "wght=900"}) {
    SCOPED_TRACE(location);
    road::FeatureOptions options;
    options.features = {"smcp"};
    options.location = location;
    const road::FeatureConversion converted = road::convertWithFeatures(bytes, *encoding, options);
    ASSERT_EQ(converted.result, 0) << converted.console;
    EXPECT_EQ(converted.featuresApplied, 1u);
    const plfile::PlFile pl = plfile::parsePl(converted.pl);
    ASSERT_EQ(pl.error, "");
    const varcheck::HarfBuzzFont font(bytes, location);
    // HarfBuzz's default features off, smcp on.
    std::vector<hb_feature_t> features = hbtest::onlyFeature("");
    features.push_back(hb_feature_t{HB_TAG('s', 'm', 'c', 'p'), 1, 0, static_cast<unsigned>(-1)});
    hbtest::Shaper shaper(font.font(), features);
    for (int code = 0x41; code <= 0x46; ++code) {
      SCOPED_TRACE(code);
      const hbtest::Shaped shaped = shaper.shape({static_cast<hb_codepoint_t>(code)});
      ASSERT_EQ(shaped.glyphs.size(), 1u);
      const int glyph = shaped.glyphs[0];
      const int advance = shaped.advances[0];
      EXPECT_EQ(converted.glyph[static_cast<std::size_t>(code)], glyph);
      // The width is the substituted glyph's advance at the location.
      ASSERT_EQ(pl.chars.count(code), 1u);
      EXPECT_EQ(std::lround(pl.chars.at(code).width * 1000), advance);
      substituted += glyph != code - 0x40;
    }
  }
  // Two glyphs at the first two locations, three at the others.
  EXPECT_EQ(substituted, 10);
}

}  // namespace
