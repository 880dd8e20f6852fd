// OpenType kerning and ligatures in the encoding road: GPOS pair kerning in place of the kern
// table, GSUB ligatures after the encoding's, built fonts for each rule, and real fonts against
// HarfBuzz shaping every pair of codes as text.
#include <gtest/gtest.h>
#include <hb.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/encoding.h"
#include "base/settings.h"
#include "code_characters.h"
#include "enc/encoding_file.h"
#include "harfbuzz_shaper.h"
#include "instance_checks.h"
#include "layout_builder.h"
#include "pl_file.h"
#include "support.h"

namespace {

namespace fs = std::filesystem;
using fixture::Bytes;
using fixture::FontRecipe;
using layout_fixture::advance;
using layout_fixture::Feature;
using layout_fixture::Lookup;

// --- built fonts
// ----------------------------------------------------------------------------------

// a to l at their codes, and the f ligatures at 0x1B to 0x1F.
std::string encodingText(const std::string& ligkern) {
  std::map<int, std::string> names;
  for (char c = 'a'; c <= 'l'; ++c) names[c] = std::string(1, c);
  names[0x1B] = "ff";
  names[0x1C] = "fi";
  names[0x1D] = "fl";
  names[0x1E] = "ffi";
  names[0x1F] = "ffl";
  std::string text = ligkern + "/TestEncoding [\n";
  for (int code = 0; code < 256; ++code) {
    text += "/" + (names.count(code) != 0 ? names[code] : std::string(".notdef")) + "\n";
  }
  return text + "] def\n";
}

std::unique_ptr<orvale::Encoding> readEncoding(const std::string& text) {
  auto encoding = std::make_unique<orvale::Encoding>();
  EXPECT_EQ(orvale::readEncodingText("test.enc", text.data(), text.size(), *encoding, stderr), 0);
  return encoding;
}

FontRecipe lettersFont() {
  FontRecipe fontRecipe;
  fontRecipe.head.unitsPerEm = 1000;
  fontRecipe.glyphs = {{500, 0, 0, false}};
  for (int g = 1; g <= 13; ++g) fontRecipe.glyphs.push_back({500, 0, 700, true});
  fontRecipe.maxp = true;
  // Every glyph by name; the Unicode map is empty.
  fontRecipe.glyphNames = {".notdef", "a",  "b",  "c",  "d",   "e",   "f",
                           "l",       "ff", "fi", "fl", "ffi", "ffl", "x"};
  fontRecipe.cmapSubtables = {fixture::unicodeFormat4({})};
  return fontRecipe;
}

support::Conversion convert(const FontRecipe& fontRecipe, const std::vector<fixture::Table>& extra,
                            const orvale::Encoding* encoding, std::int16_t infoLevel = 0) {
  std::vector<fixture::Table> tables = fontRecipe.tables();
  tables.insert(tables.end(), extra.begin(), extra.end());
  support::Settings settings;
  settings.encoding = encoding;
  settings.infoLevel = infoLevel;
  return support::convert(fixture::buildFont(tables), settings);
}

std::string ligTable(const std::string& pl) {
  const std::size_t at = pl.find("(LIGTABLE\n");
  return at == std::string::npos ? std::string() : pl.substr(at);
}

// The glyph numbers of the letters by their names in lettersFont.
constexpr std::uint16_t kA = 1, kB = 2, kC = 3, kD = 4, kF = 6, kL = 7, kFF = 8, kFL = 10,
                        kFFL = 12;

Bytes pairKerning(const std::vector<layout_fixture::PairSet>& sets) {
  return layout_fixture::kernTable({layout_fixture::pairPos1(sets)});
}

TEST(OpenTypeRoad, GposKerningTakesThePlaceOfTheKernTable) {
  const auto encoding = readEncoding(encodingText("% LIGKERN a {} c ;\n"));
  FontRecipe fontRecipe = lettersFont();
  fontRecipe.kern = std::vector<fixture::KernSubtable>{
      {0x0001, {{kA, kB, -10}, {kB, kC, -20}}, {}, std::nullopt}};
  const Bytes gpos =
      pairKerning({{kA, {{kB, advance(-50)}, {kC, advance(-60)}}}, {kD, {{kA, advance(30)}}}});
  const support::Conversion conversion = convert(fontRecipe, {{"GPOS", gpos}}, encoding.get(), 10);
  ASSERT_EQ(conversion.result, 0) << conversion.console;
  // a c is removed by the encoding; b c is only in the kern table, which is not read.
  EXPECT_EQ(ligTable(conversion.pl),
            "(LIGTABLE\n"
            "  (LABEL C a)\n"
            "  (KRN C b R -0.0500000)\n"
            "  (STOP)\n"
            "  (LABEL C d)\n"
            "  (KRN C a R 0.0300000)\n"
            "  (STOP) )\n");
  EXPECT_TRUE(
      conversion.console.ends_with("Reading the `glyf' table.\nReading the `GPOS' table.\n"));
  EXPECT_EQ(conversion.console.find("`kern'"), std::string::npos) << conversion.console;
  EXPECT_NE(conversion.pl.find("(COMMENT TrueType: GPOS: Script latn, default LangSys)"),
            std::string::npos)
      << conversion.pl;
}

TEST(OpenTypeRoad, KernTableServesWhenGposHasNoKernFeatureForTheScript) {
  const auto encoding = readEncoding(encodingText(""));
  FontRecipe fontRecipe = lettersFont();
  fontRecipe.kern = std::vector<fixture::KernSubtable>{{0x0001, {{kA, kB, -10}}, {}, std::nullopt}};
  const Lookup pairs{2, 0, {layout_fixture::pairPos1({{kA, {{kB, advance(-50)}}}})}};
  struct Case {
    const char* name;
    Bytes gpos;
  };
  const std::vector<Case> cases = {
      {"a kern feature of another script",
       layout_fixture::layoutTable(
           layout_fixture::oneScript({Feature{"kern", {0}}}, {pairs}, "cyrl"),
           layout_fixture::kGposExtension)},
      {"another feature",
       layout_fixture::layoutTable(layout_fixture::oneScript({Feature{"mark", {0}}}, {pairs}),
                                   layout_fixture::kGposExtension)},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const support::Conversion conversion =
        convert(fontRecipe, {{"GPOS", test.gpos}}, encoding.get());
    ASSERT_EQ(conversion.result, 0) << conversion.console;
    EXPECT_EQ(ligTable(conversion.pl),
              "(LIGTABLE\n  (LABEL C a)\n  (KRN C b R -0.0100000)\n  (STOP) )\n");
    EXPECT_NE(conversion.console.find("Reading the `GPOS' table.\nReading the `kern' table.\n"),
              std::string::npos)
        << conversion.console;
  }
}

// The font's ligatures follow the encoding's under each code; the encoding's rule for a pair
// wins; three components chain through the coded ligature of the first two.
TEST(OpenTypeRoad, GsubLigaturesFollowTheEncodingsOwn) {
  const auto encoding = readEncoding(encodingText("% LIGKERN f l =: ffl ; a b =: c ;\n"));
  FontRecipe fontRecipe = lettersFont();
  const Bytes gsub = layout_fixture::layoutTable(
      layout_fixture::oneScript({Feature{"liga", {0}}},
                                {Lookup{4,
                                        0,
                                        {layout_fixture::ligatureSubst({{{kF, kF, kL}, kFFL},
                                                                        {{kF, kF}, kFF},
                                                                        {{kF, kL}, kFL},
                                                                        {{kA, kC}, kD},
                                                                        {{kA, kA, kB}, kC}})}}}),
      layout_fixture::kGsubExtension);
  const support::Conversion conversion = convert(fontRecipe, {{"GSUB", gsub}}, encoding.get(), 10);
  ASSERT_EQ(conversion.result, 0) << conversion.console;
  // f f l chains through ff; a a b has no coded ligature of a a and is left out.
  EXPECT_EQ(ligTable(conversion.pl),
            "(LIGTABLE\n"
            "  (LABEL H 1B)\n"
            "  (LIG C l H 1F)\n"
            "  (STOP)\n"
            "  (LABEL C a)\n"
            "  (LIG C b C c)\n"
            "  (LIG C c C d)\n"
            "  (STOP)\n"
            "  (LABEL C f)\n"
            "  (LIG C l H 1F)\n"
            "  (LIG C f H 1B)\n"
            "  (STOP) )\n");
  // GSUB chooses the codes' glyphs, so it is read before their metrics.
  const std::size_t gsubLine =
      conversion.console.find("Reading the `cmap' table.\nReading the `GSUB' table.\n");
  EXPECT_NE(gsubLine, std::string::npos) << conversion.console;
  EXPECT_LT(gsubLine, conversion.console.find("Reading the `hmtx' table.\n"));
}

// The byte road reads no layout table.
TEST(OpenTypeRoad, ByteRoadLeavesTheLayoutTablesAlone) {
  FontRecipe fontRecipe;
  fontRecipe.addGlyph('A', 600, 0, 700);
  fontRecipe.addGlyph('V', 600, 0, 700);
  const Bytes gpos = pairKerning({{1, {{2, advance(-50)}}}});
  const support::Conversion plain = convert(fontRecipe, {}, nullptr);
  const support::Conversion withGpos = convert(fontRecipe, {{"GPOS", gpos}}, nullptr);
  EXPECT_EQ(withGpos.result, 0);
  EXPECT_EQ(withGpos.pl, plain.pl);
  EXPECT_EQ(withGpos.console, plain.console);
  EXPECT_EQ(withGpos.console.find("GPOS"), std::string::npos);
}

// --- real fonts against HarfBuzz ----------------------------------------------------------------

struct RealFont {
  const char* name;
  const char* path;
  const char* stem;  // of the PL file's name
};
const RealFont kFonts[] = {
    {"DejaVuSans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "DejaVuSans"},
    {"Carlito", "/usr/share/fonts/truetype/crosextra/Carlito-Regular.ttf", "Carlito-Regular"},
    // PostScript outlines.
    {"LatinModernRoman", "/usr/share/texmf/fonts/opentype/public/lm/lmroman10-regular.otf",
     "lmroman10-regular"},
    {"TeXGyrePagella", "/usr/share/texmf/fonts/opentype/public/tex-gyre/texgyrepagella-regular.otf",
     "texgyrepagella-regular"},
};

std::string missingTools(const RealFont& font, std::string& encoding) {
  encoding = support::runProgram("kpsewhich", {"ec.enc"}, fs::current_path()).out;
  if (!encoding.empty() && encoding.back() == '\n') encoding.pop_back();
  if (!fs::exists(font.path)) return std::string(font.path) + " is not installed";
  if (encoding.empty()) return "ec.enc is not found";
  const support::Run fontTools =
      support::runProgram("/usr/bin/python3", {"-c", "import fontTools"}, fs::current_path());
  if (fontTools.status != 0) return "fontTools is not installed";
  return "";
}

class OpenTypeRealFonts : public testing::TestWithParam<RealFont> {};

// Every pair of codes with characters, as two characters of text with only `kern' on: the
// first glyph's advance less its own must be the PL's kern, for every pair without a LIG and
// not removed by the encoding.
TEST_P(OpenTypeRealFonts, KernsAreWhatHarfBuzzGivesEveryPairOfCodes) {
  std::string encoding;
  const std::string missing = missingTools(GetParam(), encoding);
  if (!missing.empty()) {
    if (support::inCi()) FAIL() << missing;
    GTEST_SKIP() << missing;
  }
  support::TempDir dir;
  const support::Run made = support::runOrvale({"-q", "-e", encoding, GetParam().path}, dir.path);
  ASSERT_EQ(made.status, 0) << made.err;
  const plfile::PlFile pl = plfile::parsePl(dir.read(std::string(GetParam().stem) + ".pl"));
  ASSERT_EQ(pl.error, "");
  const oracle::CodeCharacters expected = oracle::codeCharacters(GetParam().path, encoding);
  ASSERT_EQ(expected.error, "");
  ASSERT_GT(expected.codes.size(), 200u);

  const std::string bytes = support::readFile(GetParam().path);
  hbtest::Font font(bytes);
  const instcheck::KernAgreement kerns = instcheck::kernsAgainstHarfBuzz(pl, font.font(), expected);
  std::printf(
      "[ harfbuzz ] %s with ec.enc: %d of %d code pairs agree (%d kerned, %d not comparable)\n",
      GetParam().name, kerns.agreeing, kerns.compared, kerns.kerned, kerns.notComparable);
  EXPECT_EQ(kerns.agreeing, kerns.compared) << testing::PrintToString(kerns.problems);
  EXPECT_GT(kerns.kerned, 1000);
  EXPECT_LT(kerns.notComparable, kerns.compared / 100);
}

INSTANTIATE_TEST_SUITE_P(Fonts, OpenTypeRealFonts, testing::ValuesIn(kFonts),
                         [](const testing::TestParamInfo<RealFont>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
