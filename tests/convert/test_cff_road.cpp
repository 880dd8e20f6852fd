// OpenType fonts with PostScript outlines (sfnt OTTO, a `CFF ' table) in the encoding road:
// built fonts for what the conversion does with the table, and Latin Modern and TeX Gyre
// Pagella against fontTools' exact bounds and through pltotf and tftopl.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/encoding.h"
#include "base/settings.h"
#include "cff_builder.h"
#include "enc/encoding_file.h"
#include "pl_file.h"
#include "support.h"
#include "tex_round_trip.h"

namespace {

namespace fs = std::filesystem;
namespace cff = fixture::cff;
using fixture::Bytes;
using fixture::FontRecipe;

// The bytes spell OTTO, the sfnt version of fonts with PostScript outlines; the refusal message
// prints the same digits.
constexpr std::uint32_t kOtto = 0x4F54544F;

// Builds the text of a full vector of 256 names, with .notdef for codes not in the map, and parses
// it with the program's own reader. The check is an EXPECT because gtest's ASSERT macros cannot be
// used in a function that returns a value. The caller must keep the result alive while settings
// point to it.
std::unique_ptr<orvale::Encoding> readEncoding(const std::map<int, std::string>& names) {
  std::string text = "/TestEncoding [\n";
  for (int code = 0; code < 256; ++code) {
    text += "/" + (names.count(code) != 0 ? names.at(code) : std::string(".notdef")) + "\n";
  }
  text += "] def\n";
  auto encoding = std::make_unique<orvale::Encoding>();
  EXPECT_EQ(orvale::readEncodingText("test.enc", text.data(), text.size(), *encoding, stderr), 0);
  return encoding;
}

// An OpenType font with PostScript outlines: the glyphs' charstrings (glyph 0 first) and names
// (the charset), a post table of format 3.0 that names nothing, and the Unicode map given.
struct OttoFont {
  cff::CffRecipe recipe;
  fixture::CharMap characters;
  std::uint16_t unitsPerEm = 1000;

  // The glyph count follows the charstrings, so a test that appends a charstring also gets a
  // further glyph with its own advance.
  std::vector<fixture::Table> tables() const {
    FontRecipe fontRecipe;
    fontRecipe.head.unitsPerEm = unitsPerEm;
    fontRecipe.glyphs.clear();
    for (std::size_t g = 0; g < recipe.charStrings.size(); ++g) {
      // The advance follows from the glyph's index: A has 200, B 300, C 400, and a fourth letter
      // would have 500. The expected widths and italic corrections below rest on these numbers.
      fontRecipe.glyphs.push_back({static_cast<std::uint16_t>(100 + 100 * g), 0, 0, true});
    }
    fontRecipe.maxp = true;
    fontRecipe.cmapSubtables = {fixture::unicodeFormat4(characters)};
    // The general recipe makes TrueType tables, so glyf and loca are taken out before the CFF
    // table goes in. The tag is padded with a space to four characters.
    std::vector<fixture::Table> list =
        fixture::without(fixture::without(fontRecipe.tables(), "loca"), "glyf");
    list.push_back({"CFF ", cff::buildCff(recipe).bytes});
    return list;
  }
  Bytes build() const { return fixture::buildFont(tables(), kOtto); }
};

// Glyph 1 named A: a box from 0 to 600 and a curve that bulges to 712.5 between control points at
// 750; glyph 2 named B: from -100 to 500; glyph 3 named C: a lone moveto.
OttoFont letters() {
  OttoFont font;
  // The curve of A runs from (500, 600) to (0, 600) with both control points at 750. Halfway its y
  // is (600 + 3 * 750 + 3 * 750 + 600) / 8 = 712.5.
  font.recipe.charStrings = {
      cff::charstring({"endchar"}),
      cff::charstring({0, 0, "rmoveto", 500, 0, 0, 600, "rlineto", 0, 150, -500, 0, 0, -150,
                       "rrcurveto", "endchar"}),
      cff::charstring({0, -100, "rmoveto", 400, 0, 0, 600, -400, 0, "rlineto", "endchar"}),
      cff::charstring({50, 50, "rmoveto", "endchar"})};
  // A charset leaves out glyph 0, which is .notdef by definition, so three names serve four
  // charstrings.
  font.recipe.charset =
      cff::charsetFormat0({cff::standardSid("A"), cff::standardSid("B"), cff::standardSid("C")});
  return font;
}

// A null encoding keeps the conversion out of the encoding road. Quiet is not set here, so the
// console also carries the progress lines.
support::Conversion convert(const Bytes& font, const orvale::Encoding* encoding,
                            std::int16_t infoLevel = 0) {
  support::Settings settings;
  settings.encoding = encoding;
  settings.infoLevel = infoLevel;
  return support::convert(font, settings);
}

// Keeps the lines that begin with a CHARACTER entry, in the order of the PL text, so that tests
// can compare whole entries or pick one by index.
std::vector<std::string> characterLines(const std::string& pl) {
  std::vector<std::string> result;
  for (const std::string& line : support::lines(pl)) {
    if (line.rfind("(CHARACTER ", 0) == 0) result.push_back(line);
  }
  return result;
}

// The progress lines in the order in which the tables are read. They come at info level 0 as well
// as 10, so tests that compare the whole console put them before the expected warning.
const std::string kReadingCff =
    "Reading the `name' table.\nReading the `head' table.\nReading the `hhea' table.\n"
    "Reading the `OS/2' table.\nReading the `post' table.\nReading the `cmap' table.\n"
    "Reading the `hmtx' table.\nReading the `CFF ' table.\n";

TEST(CffRoad, OttoFontsAreReadInTheEncodingRoadOnly) {
  const auto encoding = readEncoding({{'A', "A"}, {'B', "B"}, {'C', "C"}});
  const Bytes font = letters().build();
  const support::Conversion bytes = convert(font, nullptr);
  EXPECT_EQ(bytes.result, -1);
  EXPECT_EQ(bytes.console,
            "test.ttf: Unsupported version of sfnt 4F54544F\nThis is an OpenType font with "
            "PostScript outlines: try `-e' flag with an encoding file, for example `-e ec.enc'.\n");

  // The names come from the charset: the Unicode map is empty. The curve's extreme, not its
  // control points, bounds A; C draws nothing. A and B reach beyond their advances (500 and 400
  // units against 200 and 300): italic corrections.
  const support::Conversion road = convert(font, encoding.get(), 10);
  ASSERT_EQ(road.result, 0) << road.console;
  EXPECT_EQ(road.console, kReadingCff);
  // The top of A, 712.5, is rounded up to 713 units. Its bottom is 0, so it has no CHARDP, and C,
  // which draws nothing, has a width alone.
  EXPECT_EQ(characterLines(road.pl),
            (std::vector<std::string>{
                "(CHARACTER C A (CHARWD R 0.2000000) (CHARHT R 0.7130000) (CHARIC R 0.3000000) )",
                "(CHARACTER C B (CHARWD R 0.3000000) (CHARHT R 0.5000000) (CHARDP R 0.1000000) "
                "(CHARIC R 0.1000000) )",
                "(CHARACTER C C (CHARWD R 0.4000000) )"}));
  EXPECT_NE(road.pl.find("(COMMENT TrueType: CFF : Glyphs: 4, named)"), std::string::npos)
      << road.pl;
}

// A FontMatrix other than 1/1000 maps the outline to the em: 2048 units per em, a matrix of
// 1/2048, and the bounds come out in the font's units.
TEST(CffRoad, BoundsAreInFontUnitsThroughTheFontMatrix) {
  const auto encoding = readEncoding({{'A', "A"}, {'B', "B"}});
  OttoFont font = letters();
  font.unitsPerEm = 2048;
  // 500 charstring units times 1/2048 is 500/2048 em, which is 500 font units again. Under the
  // default matrix of 1/1000 the same 500 would be half an em, 1024 units.
  font.recipe.fontMatrix =
      std::vector<cff::Operand>{cff::real("0.00048828125"), 0, 0, cff::real("0.00048828125"), 0, 0};
  const support::Conversion road = convert(font.build(), encoding.get());
  ASSERT_EQ(road.result, 0) << road.console;
  // Entry 1 is B, after A. Its numbers are 300, 500, 100 and 100 units divided by 2048; for
  // example, 500 / 2048 = 0.2441406.
  EXPECT_EQ(characterLines(road.pl)[1],
            "(CHARACTER C B (CHARWD R 0.1464844) (CHARHT R 0.2441406) (CHARDP R 0.0488281) "
            "(CHARIC R 0.0488281) )");
}

TEST(CffRoad, FaultyCharstringsGiveNoOutlineAndOneWarning) {
  const auto encoding = readEncoding({{'A', "A"}, {'B', "B"}, {'C', "C"}});
  OttoFont font = letters();
  std::vector<cff::Token> overflow;
  // Type 2 charstrings allow 48 operands on the stack, so the 49th breaks the limit before rlineto
  // is reached.
  for (int i = 0; i < 49; ++i) overflow.push_back(1);
  overflow.push_back("rlineto");
  font.recipe.charStrings[1] = cff::charstring(overflow);
  font.recipe.charStrings[2] = cff::charstring({0, "callsubr", "endchar"});  // no Subrs
  const support::Conversion road = convert(font.build(), encoding.get());
  ASSERT_EQ(road.result, 0) << road.console;
  EXPECT_EQ(road.console, kReadingCff +
                              "test.ttf: The charstrings of 2 glyphs break the rules; they have "
                              "no height and no depth.\n");
  // The widths come from hmtx and survive the faults, while the italic corrections go with the
  // outlines. C also has no height, but its charstring is sound, so the warning counts two glyphs
  // and not three.
  EXPECT_EQ(characterLines(road.pl),
            (std::vector<std::string>{"(CHARACTER C A (CHARWD R 0.2000000) )",
                                      "(CHARACTER C B (CHARWD R 0.3000000) )",
                                      "(CHARACTER C C (CHARWD R 0.4000000) )"}));
}

TEST(CffRoad, FontsWithoutAReadableCffTableAreRefused) {
  const auto encoding = readEncoding({{'A', "A"}});
  // A is also in the Unicode map, so that the codes find their glyphs without the CFF table.
  OttoFont font = letters();
  font.characters = {{'A', 1}};
  const std::vector<fixture::Table> tables = font.tables();
  Bytes version2 = cff::buildCff(letters().recipe).bytes;
  // The first byte of the table is its major version; the rest stays a version 1 table.
  version2[0] = 2;
  Bytes cut = cff::buildCff(letters().recipe).bytes;
  // Twelve bytes still hold the header, so the version is accepted and the reading fails in the
  // data that follows.
  cut.resize(12);
  std::vector<fixture::Table> cff2Only = fixture::without(tables, "CFF ");
  // The reverse mismatch: version 1 data under the CFF2 tag.
  cff2Only.push_back({"CFF2", cff::buildCff(letters().recipe).bytes});
  struct Case {
    const char* name;
    std::vector<fixture::Table> tables;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"no CFF table", fixture::without(tables, "CFF "),
       "test.ttf: Entry of `CFF ' is required but not found.\n"},
      {"a CFF2 table of version 1", cff2Only,
       "test.ttf: The `CFF2' table is of version 1, which only a `CFF ' table holds.\n"},
      {"a CFF table of version 2", fixture::replaced(tables, "CFF ", version2),
       "test.ttf: The `CFF ' table is of version 2, which only a `CFF2' table holds.\n"},
      {"a cut CFF table", fixture::replaced(tables, "CFF ", cut),
       "test.ttf: The `CFF ' table cannot be read: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const support::Conversion road = convert(fixture::buildFont(c.tables, kOtto), encoding.get());
    EXPECT_EQ(road.result, -1);
    // A search rather than an equality, since progress lines come before the message and the last
    // case gives just the start of its text.
    EXPECT_NE(road.console.find(c.message), std::string::npos) << c.message << "\n" << road.console;
    EXPECT_EQ(road.pl.find("(CHARACTER"), std::string::npos);
  }
}

// A CID-keyed font has CIDs, not names: its codes take the Unicode road alone.
TEST(CffRoad, CidKeyedFontsAreFoundThroughTheUnicodeMap) {
  const auto encoding = readEncoding({{'A', "A"}, {'B', "B"}});
  OttoFont font = letters();
  font.recipe.cidKeyed = true;
  // The single font dict serves all four glyphs, so FDSelect has four zeros, glyph 0 included. The
  // charset, which leaves glyph 0 out, has three CIDs.
  font.recipe.fdArray = {cff::FontDictRecipe{}};
  font.recipe.fdSelect = cff::fdSelectFormat0({0, 0, 0, 0});
  font.recipe.charset = cff::charsetFormat0({1, 2, 3});
  // B alone is mapped. A has a glyph but no way to be found, so the PL must have one entry, that
  // of B.
  font.characters = {{'B', 2}};
  const support::Conversion road = convert(font.build(), encoding.get());
  ASSERT_EQ(road.result, 0) << road.console;
  EXPECT_EQ(characterLines(road.pl),
            (std::vector<std::string>{
                "(CHARACTER C B (CHARWD R 0.3000000) (CHARHT R 0.5000000) (CHARDP R 0.1000000) "
                "(CHARIC R 0.1000000) )"}));
}

// Without U+0020 in the Unicode map and without names in post, the word space is the glyph the
// CFF charset names space; the quad is one em.
TEST(CffRoad, TheWordSpaceIsTheGlyphTheCharsetNamesSpace) {
  const auto encoding = readEncoding({{'A', "A"}, {'B', "B"}});
  OttoFont font = letters();
  font.recipe.charStrings.push_back(cff::charstring({"endchar"}));  // glyph 4: advance 500
  font.recipe.charset = cff::charsetFormat0({cff::standardSid("A"), cff::standardSid("B"),
                                             cff::standardSid("C"), cff::standardSid("space")});
  const support::Conversion road = convert(font.build(), encoding.get());
  ASSERT_EQ(road.result, 0) << road.console;
  // Glyph 4 has an advance of 500, so the space is 0.5. The stretch is half of that, and the
  // shrink and the extra space are a third.
  EXPECT_NE(road.pl.find("  (SLANT R -0.0000000) (SPACE R 0.5000000)\n"
                         "  (STRETCH R 0.2500000) (SHRINK R 0.1666667)\n"
                         "  (XHEIGHT R 0.5000000) (QUAD R 1.0000000)\n"
                         "  (EXTRASPACE R 0.1666667) )\n"),
            std::string::npos)
      << road.pl;
  // Without the name, the fixed values.
  font.recipe.charset = cff::charsetFormat0(
      {cff::standardSid("A"), cff::standardSid("B"), cff::standardSid("C"), cff::standardSid("D")});
  const support::Conversion unnamed = convert(font.build(), encoding.get());
  ASSERT_EQ(unnamed.result, 0) << unnamed.console;
  EXPECT_NE(unnamed.pl.find("(SPACE R 0.333334)"), std::string::npos) << unnamed.pl;
}

// --- real fonts
// -----------------------------------------------------------------------------------

struct RealFont {
  // The name becomes the suffix of the test's name, so it must be unique and made of letters and
  // digits; the path is handed to the converter and to the script.
  const char* name;
  const char* path;
};
const RealFont kFonts[] = {
    {"LatinModernRoman", "/usr/share/texmf/fonts/opentype/public/lm/lmroman10-regular.otf"},
    {"TeXGyrePagella",
     "/usr/share/texmf/fonts/opentype/public/tex-gyre/texgyrepagella-regular.otf"},
};

class CffRealFonts : public testing::TestWithParam<RealFont> {
 protected:
  // Looks for what the tests need and keeps the last thing found missing. In CI that is a failure,
  // so that the tests cannot drop out unnoticed; elsewhere they are skipped. Both macros return
  // from here, and gtest then does not run the test's body.
  void SetUp() override {
    encoding_ = support::runProgram("kpsewhich", {"ec.enc"}, fs::current_path()).out;
    // The program ends its answer with a newline, which would otherwise become part of the path.
    // An empty answer means that the file was not found.
    if (!encoding_.empty() && encoding_.back() == '\n') encoding_.pop_back();
    std::string missing;
    if (!fs::exists(GetParam().path)) missing = std::string(GetParam().path) + " is not installed";
    if (encoding_.empty()) missing = "ec.enc is not found";
    if (support::runProgram("/usr/bin/python3", {"-c", "import fontTools"}, fs::current_path())
            .status != 0) {
      missing = "fontTools is not installed";
    }
    if (support::findProgram("pltotf").empty()) missing = "pltotf is not installed";
    if (missing.empty()) return;
    if (support::inCi()) FAIL() << missing;
    GTEST_SKIP() << missing;
  }
  // Runs the converter as a program inside the directory, where it writes a PL file named after
  // the font's stem, and returns the text of that file. With -q nothing may appear on the error
  // stream.
  std::string pl(const support::TempDir& dir) {
    const support::Run made =
        support::runOrvale({"-q", "-e", encoding_, GetParam().path}, dir.path);
    EXPECT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(made.err, "");
    return dir.read(fs::path(GetParam().path).stem().string() + ".pl");
  }
  std::string encoding_;
};

// Every code's width, height and depth as fontTools finds the glyph and its exact bounds.
TEST_P(CffRealFonts, HeightsAndDepthsAreFontToolsExactBounds) {
  support::TempDir dir;
  const plfile::PlFile parsed = plfile::parsePl(pl(dir));
  ASSERT_EQ(parsed.error, "");
  const support::Run script = support::runProgram(
      "/usr/bin/python3",
      {(fs::path(ORVALE_SOURCE_DIR) / "tests/scripts/cff_code_bounds.py").string(), GetParam().path,
       encoding_},
      fs::current_path());
  ASSERT_EQ(script.status, 0) << script.err;
  std::istringstream lines(script.out);
  std::string kind;
  double unitsPerEm = 0;
  std::vector<std::string> problems;
  int compared = 0;
  // The script's output is read word by word. The unitsPerEm line must come before the codes,
  // because their values are divided by it.
  while (lines >> kind) {
    if (kind == "unitsPerEm") {
      lines >> unitsPerEm;
      continue;
    }
    int code = 0, glyph = 0, advance = 0, yMax = 0, yMin = 0, outline = 0;
    // The last number is read to bring the stream to the next line's first word; it takes no part
    // in the comparison.
    lines >> code >> glyph >> advance >> yMax >> yMin >> outline;
    const auto it = parsed.chars.find(code);
    if (it == parsed.chars.end()) {
      problems.push_back("code " + std::to_string(code) + " has no CHARACTER");
      continue;
    }
    ++compared;
    // The PL leaves out a height or depth that is not positive, and an empty text stands for that.
    // Comparing the seven-decimal texts allows no tolerance.
    const std::string height = yMax > 0 ? textest::fixed7(yMax / unitsPerEm) : "";
    const std::string depth = yMin < 0 ? textest::fixed7(-yMin / unitsPerEm) : "";
    if (it->second.widthText != textest::fixed7(advance / unitsPerEm) ||
        it->second.heightText != height || it->second.depthText != depth) {
      problems.push_back("code " + std::to_string(code) + " (glyph " + std::to_string(glyph) +
                         "): " + it->second.widthText + " " + it->second.heightText + " " +
                         it->second.depthText + ", fontTools " + std::to_string(advance) + " " +
                         std::to_string(yMax) + " " + std::to_string(yMin));
    }
  }
  std::printf("[ fonttool ] %s with ec.enc: %d codes compared\n", GetParam().name, compared);
  EXPECT_EQ(textest::summary(problems), "");
  // A code that the PL lacks is already a problem above; this catches the opposite, a character in
  // the PL that the script does not list.
  EXPECT_EQ(static_cast<std::size_t>(compared), parsed.chars.size());
  // Keeps the test from passing on an almost empty list of codes.
  EXPECT_GT(compared, 200);
}

TEST_P(CffRealFonts, TexToolsGiveEveryCharacterKernAndLigatureBack) {
  support::TempDir dir;
  const std::string text = pl(dir);
  textest::roundTrip(dir, text);
  const plfile::PlFile parsed = plfile::parsePl(text);
  // The round trip would also succeed with few kerns or ligatures, so these bounds make sure that
  // it had many to carry.
  EXPECT_GT(parsed.krnCount, 1000u);
  EXPECT_GT(parsed.ligCount, 10u);
}

INSTANTIATE_TEST_SUITE_P(Fonts, CffRealFonts, testing::ValuesIn(kFonts),
                         [](const testing::TestParamInfo<RealFont>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
