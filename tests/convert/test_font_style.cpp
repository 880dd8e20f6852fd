// The font's style in the conversion's result (for -l): the family's name by its record's rank,
// the weight and width classes, the selection bits, the OS/2 version, the italic angle and the
// fixed pitch, and the codes with glyphs; on built fonts in both roads, and on the real
// families of the LaTeX tests against fontTools.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "encoding_road.h"
#include "font_builder.h"
#include "support.h"

namespace {

namespace fs = std::filesystem;

// The smallest recipe the tests start from: glyphs for A and B, with names, OS/2 and post left at
// the builder's defaults. Each test changes just the fields it checks; the default family comes
// out as "Test Sans".
fixture::FontRecipe styledFont() {
  fixture::FontRecipe recipe;
  recipe.addGlyph('A', 600, 0, 700);
  recipe.addGlyph('B', 600, 0, 700);
  return recipe;
}

// A failed conversion is recorded with EXPECT, because ASSERT cannot be used in a function that
// returns a value. The style is returned even then, so the caller's own checks fail as well.
orvale::FontStyle styleOf(const fixture::FontRecipe& recipe) {
  const support::Conversion conversion = support::convert(recipe.build());
  EXPECT_EQ(conversion.result, 0) << conversion.console;
  return conversion.outcome.style;
}

// Big-endian UTF-16 as Windows name records hold it: a zero byte before each character, so "tr"
// becomes 00 74 00 72. This holds for ASCII input only; other characters have to be written as
// byte pairs by the caller.
std::string utf16(const std::string& text) {
  std::string wide;
  for (const char c : text) {
    wide += '\0';
    wide += c;
  }
  return wide;
}

TEST(FontStyle, TheClassesBitsAngleAndPitchOfTheTables) {
  fixture::FontRecipe recipe = styledFont();
  // The weight 650 is no multiple of 100 and the selection has bits 0, 5 and 9 set, so a rounded
  // class or a masked selection would show.
  recipe.os2 = {3, 650, 3, 0x0221};
  recipe.post.angleInteger = -12;
  recipe.post.isFixedPitch = 1;
  const orvale::FontStyle style = styleOf(recipe);
  EXPECT_EQ(style.weightClass, 650);
  EXPECT_EQ(style.widthClass, 3);
  EXPECT_EQ(style.fsSelection, 0x0221);
  EXPECT_EQ(style.os2Version, 3);
  EXPECT_TRUE(style.slanted);
  EXPECT_TRUE(style.monospaced);
  EXPECT_FALSE(style.postScriptOutlines);

  // The angle counts whatever head's macStyle says (the PL file keeps it only for italic fonts),
  // and a fraction alone is an angle.
  recipe.post.angleInteger = 0;
  // The angle is a 16.16 fixed-point number, so 0x8000 over a zero integer part is half a degree.
  // Code that looked at the integer alone would call this font upright.
  recipe.post.angleFraction = 0x8000;
  recipe.post.isFixedPitch = 0;
  EXPECT_TRUE(styleOf(recipe).slanted);
  EXPECT_FALSE(styleOf(recipe).monospaced);
  recipe.post.angleFraction = 0;
  EXPECT_FALSE(styleOf(recipe).slanted);
}

// One set of name records and the family expected from it; an empty family means that no record
// qualifies.
struct NameCase {
  const char* label;
  std::vector<fixture::NameRecord> names;
  const char* family;
};

TEST(FontStyle, TheTypographicFamilyElseTheFamilyInEnglishFirst) {
  // Name ID 16 is the typographic family and ID 1 the family; the ID outranks the language, so a
  // German 16 (0x407) beats an English 1 (0x409). The strings with a leading zero byte are given
  // their length, since a literal would otherwise end there. A text left with no characters after
  // filtering does not count, which lets ID 1 win over the control characters.
  const NameCase cases[] = {
      {"family only", {{1, "Test Sans"}}, "Test Sans"},
      {"typographic family first", {{1, "Test Sans Light"}, {16, "Test Sans"}}, "Test Sans"},
      {"Windows record in UTF-16",
       {{1, utf16("Wide Sans"), 3, std::nullopt, std::nullopt, 0x409}},
       "Wide Sans"},
      {"English before another language",
       {{1, utf16("Deutsch"), 3, std::nullopt, std::nullopt, 0x407},
        {1, utf16("English"), 3, std::nullopt, std::nullopt, 0x409}},
       "English"},
      {"any typographic family before the family",
       {{1, utf16("English"), 3, std::nullopt, std::nullopt, 0x409},
        {16, utf16("Deutsch"), 3, std::nullopt, std::nullopt, 0x407}},
       "Deutsch"},
      {"the first of equals", {{1, "First"}, {1, "Second"}}, "First"},
      {"characters beyond ASCII left out",
       {{1,
         std::string("\0\xC5", 2) + utf16("ngs") + "\x20\x19" + utf16("tr") +
             std::string("\0\xF6", 2) + utf16("m"),
         3, std::nullopt, std::nullopt, 0x409}},
       "ngstrm"},
      {"an empty text stands back", {{16, utf16("\x01\x02")}, {1, "Kept"}}, "Kept"},
      {"no family", {{0, "Copyright"}, {4, "Full Name"}}, ""},
  };
  for (const NameCase& c : cases) {
    fixture::FontRecipe recipe = styledFont();
    // This replaces the whole default list, so the builder's "Test Sans" cannot answer for a case
    // without a family.
    recipe.names = c.names;
    EXPECT_STREQ(styleOf(recipe).family, c.family) << c.label;
  }
}

TEST(FontStyle, BothRoadsAndTheCodesWithGlyphs) {
  const fixture::FontRecipe recipe = styledFont();
  const support::Conversion byteRoad = support::convert(recipe.build());
  ASSERT_EQ(byteRoad.result, 0);
  EXPECT_STREQ(byteRoad.outcome.style.family, "Test Sans");
  // A (65) and B (66) are bits 1 and 2 of byte 8, and no other code has a glyph.
  EXPECT_EQ(byteRoad.outcome.codesWithGlyphs[8], 0x06);
  // Byte 8 already accounts for two set bits (65 is 8 * 8 + 1), so a total of two proves the other
  // bytes empty.
  int codes = 0;
  for (const std::uint8_t byte : byteRoad.outcome.codesWithGlyphs)
    codes += __builtin_popcount(byte);
  EXPECT_EQ(codes, 2);

  // A font that fails gives a zero style.
  fixture::Bytes broken = recipe.build();
  // The first byte belongs to the tag that tells the font's format, so the file is no longer
  // recognised as a font.
  broken[0] = 0x7F;
  const support::Conversion failed = support::convert(broken);
  EXPECT_NE(failed.result, 0);
  EXPECT_STREQ(failed.outcome.style.family, "");
  EXPECT_EQ(failed.outcome.style.weightClass, 0);
}

// The real families of the LaTeX tests, each field against fontTools (tests/scripts/font_style.py).
TEST(FontStyle, RealFamiliesAsFontToolsReadsThem) {
  std::vector<std::string> fonts;
  for (const char* folder :
       {"/usr/share/fonts/truetype/open-sans", "/usr/share/fonts/opentype/linux-libertine",
        "/usr/share/fonts/truetype/dejavu"}) {
    // A missing family is passed over, so the test runs with whichever folders exist and gives up
    // only when none yields a file.
    if (!fs::exists(folder)) continue;
    for (const auto& entry : fs::directory_iterator(folder)) fonts.push_back(entry.path().string());
  }
  if (fonts.empty() || !fs::exists("/usr/bin/python3")) {
    if (support::inCi()) FAIL() << "the fonts or python3 are missing";
    GTEST_SKIP() << "the fonts or python3 are missing";
  }
  std::vector<std::string> args = {
      (fs::path(ORVALE_SOURCE_DIR) / "tests/scripts/font_style.py").string()};
  args.insert(args.end(), fonts.begin(), fonts.end());
  const support::Run oracle = support::runProgram("/usr/bin/python3", args, fs::current_path());
  ASSERT_EQ(oracle.status, 0) << oracle.err;

  const auto encoding = road::readEncoding(road::encodingText({{65, "A"}}));
  support::Settings settings;
  // The settings take a plain pointer, so the encoding has to outlive every conversion in the
  // loop.
  settings.encoding = encoding.get();
  int compared = 0;
  for (const std::string& line : support::lines(oracle.out)) {
    std::istringstream fields(line);
    std::string path, family, weight, width, selection, version, slanted, monospaced, cff;
    // Path and family may contain spaces and are therefore read up to a tab; the remaining fields
    // are single words. They stay text, so the script has to print flags as 0 or 1, as
    // std::to_string does for a bool.
    std::getline(fields, path, '\t');
    std::getline(fields, family, '\t');
    fields >> weight >> width >> selection >> version >> slanted >> monospaced >> cff;
    const std::string text = support::readFile(path);
    const fixture::Bytes bytes(text.begin(), text.end());
    const support::Conversion conversion = support::convert(bytes, settings);
    ASSERT_EQ(conversion.result, 0) << path << conversion.console;
    const orvale::FontStyle& style = conversion.outcome.style;
    // The fields are joined in the order of the script's columns, so one failure shows the whole
    // style; a new field has to be added here, in the expected text and in the script alike.
    const std::string ours =
        std::string(style.family) + " " + std::to_string(style.weightClass) + " " +
        std::to_string(style.widthClass) + " " + std::to_string(style.fsSelection) + " " +
        std::to_string(style.os2Version) + " " + std::to_string(style.slanted) + " " +
        std::to_string(style.monospaced) + " " + std::to_string(style.postScriptOutlines);
    EXPECT_EQ(ours, family + " " + weight + " " + width + " " + selection + " " + version + " " +
                        slanted + " " + monospaced + " " + cff)
        << path;
    ++compared;
  }
  // Without this count, a font that the script left out of its output would go unnoticed.
  EXPECT_EQ(compared, static_cast<int>(fonts.size()));
}

}  // namespace
