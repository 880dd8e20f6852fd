// The encoding road's font parameters and italic corrections from the font: the word space from
// the glyph of U+0020 (else the glyph named space), its stretch and shrink, none for a monospaced
// font, a quad of one em, and CHARIC for each glyph that reaches right of its advance. The byte
// road keeps its fixed values and writes no italic correction.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/encoding.h"
#include "enc/encoding_file.h"
#include "pl_file.h"
#include "support.h"
#include "tex_round_trip.h"

namespace {

using fixture::FontRecipe;
using textest::fixed7;

// An encoding with A, M and g at their ASCII codes.
const orvale::Encoding& lettersEncoding() {
  // Both are static, so the encoding is read once and the pointer that convertEncoded puts into
  // its settings stays good after this function returns.
  static orvale::Encoding encoding;
  static bool read = false;
  if (!read) {
    std::string text = "/LettersEncoding [\n";
    // The reader takes a vector of exactly 256 names, so the codes other than 65, 77 and 103 must
    // be filled with /.notdef.
    for (int code = 0; code < 256; ++code) {
      const bool named = code == 'A' || code == 'M' || code == 'g';
      text += named ? "/" + std::string(1, static_cast<char>(code)) + "\n" : "/.notdef\n";
    }
    text += "] def\n";
    EXPECT_EQ(orvale::readEncodingText("letters.enc", text.data(), text.size(), encoding, stderr),
              0);
    read = true;
  }
  return encoding;
}

// Gives back the parsed file and, through text, the PL source that a round trip needs. The checks
// are EXPECT ones because GoogleTest's ASSERT macros return without a value and cannot stand in a
// function that returns one.
plfile::PlFile convertEncoded(const fixture::Bytes& font, std::string& text) {
  support::Settings settings;
  settings.quiet = 1;
  // Setting an encoding is what puts the conversion on the encoding road; the byte road test
  // leaves this member alone.
  settings.encoding = &lettersEncoding();
  const support::Conversion c = support::convert(font, settings);
  EXPECT_EQ(c.result, 0) << c.console;
  text = c.pl;
  const plfile::PlFile pl = plfile::parsePl(c.pl);
  EXPECT_EQ(pl.error, "");
  return pl;
}

// The byte road's four fixed values.
const std::map<std::string, std::string> kFixed = {{"SPACE", "0.333334"},
                                                   {"STRETCH", "0.1666667"},
                                                   {"SHRINK", "0.111112"},
                                                   {"EXTRASPACE", "0.111112"}};

// For a space of 569/2048 = 0.27783, the stretch is half of it, 0.13892, and the shrink and extra
// space a third, 0.09261. A monospaced font gets no stretch or shrink, and its extra space is a
// whole space. The divisions work on the unrounded space, so rounding happens once, in fixed7.
std::map<std::string, std::string> fromSpace(double space, bool monospaced) {
  return {{"SPACE", fixed7(space)},
          {"STRETCH", fixed7(monospaced ? 0.0 : space / 2)},
          {"SHRINK", fixed7(monospaced ? 0.0 : space / 3)},
          {"EXTRASPACE", fixed7(monospaced ? space : space / 3)}};
}

struct SpaceCase {
  const char* name;
  std::optional<std::uint32_t> spaceCharacter;  // the character mapped to the space glyph
  std::string spaceName;                        // its post name ("" for "sp")
  bool fixedPitch;
  std::map<std::string, std::string> expected;
};

TEST(WordSpace, ComesFromTheSpaceGlyphInTheEncodingRoad) {
  const double space = 569 / 2048.0;
  // The cases set out the precedence: a character mapped from U+0020 wins whatever the glyph is
  // called, then the post name decides. When neither finds a space the fixed values stand, even
  // for a monospaced font, which then keeps a stretch and shrink.
  const std::vector<SpaceCase> cases = {
      {"U+0020 through the Unicode map", 0x20, "sp", false, fromSpace(space, false)},
      {"the glyph named space", std::nullopt, "space", false, fromSpace(space, false)},
      {"the standard post name space", std::nullopt, "#3", false, fromSpace(space, false)},
      {"the map first, whatever the name", 0x20, "nbsp", false, fromSpace(space, false)},
      {"monospaced", 0x20, "sp", true, fromSpace(space, true)},
      {"U+00A0 is no word space", 0xA0, "sp", false, kFixed},
      {"no space glyph", std::nullopt, "sp", false, kFixed},
      {"monospaced without one", std::nullopt, "sp", true, kFixed},
  };
  for (const SpaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    FontRecipe fontRecipe;
    fontRecipe.addGlyph('A', 1366, 0, 1409);
    fontRecipe.addGlyph('M', 1821, 0, 1409);
    fontRecipe.glyphs.push_back({569, 0, 0, false});  // glyph 3, the space: no outline
    fontRecipe.post.isFixedPitch = c.fixedPitch ? 1 : 0;
    // Names go by glyph index, with .notdef at 0, so this list, the order in which the glyphs were
    // added and the indices 1, 2 and 3 in the character map must change together.
    fontRecipe.glyphNames = std::vector<std::string>{".notdef", "A", "M", c.spaceName};
    fixture::CharMap characters = {{'A', 1}, {'M', 2}};
    // Without a character, glyph 3 is still in the font but can be found by its name alone.
    if (c.spaceCharacter) characters[*c.spaceCharacter] = 3;
    fontRecipe.cmapSubtables = {fixture::unicodeFormat4(characters)};
    std::string text;
    const plfile::PlFile pl = convertEncoded(fontRecipe.build(), text);
    for (const auto& [parameter, value] : c.expected) {
      EXPECT_EQ(pl.fontDimens.at(parameter), value) << parameter;
    }
    // One em, not the width of M.
    EXPECT_EQ(pl.fontDimens.at("QUAD"), "1.0000000");
  }
}

// The font has a space glyph of 569 units, which the encoding road would turn into 0.27783, yet
// SPACE stays 0.333334 here. QUAD is M's advance, 1821/2048. A reaches 1500 - 1366 = 134 units
// beyond its advance, so the missing CHARIC is not for want of an overhang.
TEST(WordSpace, TheByteRoadKeepsItsFixedValuesAndTheQuadOfM) {
  FontRecipe fontRecipe;
  fontRecipe.addGlyph('A', 1366, 0, 1409);
  fontRecipe.addGlyph('M', 1821, 0, 1409);
  fontRecipe.addGlyph(' ', 569, 0, 0);
  fontRecipe.glyphs[1].xMax = 1500;  // beyond A's advance: still no italic correction
  support::Settings settings;
  settings.quiet = 1;
  const support::Conversion c = support::convert(fontRecipe.build(), settings);
  ASSERT_EQ(c.result, 0) << c.console;
  EXPECT_NE(c.pl.find("  (SLANT R -0.0000000) (SPACE R 0.333334)\n"
                      "  (STRETCH R 0.1666667) (SHRINK R 0.111112)\n"
                      "  (XHEIGHT R 0.5000000) (QUAD R 0.8891602)\n"
                      "  (EXTRASPACE R 0.111112) )\n"),
            std::string::npos)
      << c.pl;
  EXPECT_EQ(c.pl.find("CHARIC"), std::string::npos) << c.pl;
}

struct ItalicCase {
  char code;
  std::uint16_t advance;
  std::int16_t xMax;
  std::int16_t yMin;
  std::string italic;  // "" for none
};

// A reaches 1200 - 1000 = 200 units too far and gets 200/2048; M ends exactly at its advance and
// gets nothing, so the comparison is a strict one.
TEST(ItalicCorrection, IsHowFarTheGlyphReachesRightOfItsAdvance) {
  const std::vector<ItalicCase> cases = {
      {'A', 1000, 1200, 0, fixed7(200 / 2048.0)},     // beyond
      {'M', 1000, 1000, 0, ""},                       // at the advance
      {'g', 1000, 1100, -431, fixed7(100 / 2048.0)},  // with a depth: CHARIC comes after CHARDP
  };
  FontRecipe fontRecipe;
  fixture::CharMap characters;
  for (const ItalicCase& c : cases) {
    // addGlyph gives the index of the new glyph for the map. Its xMax is then set through
    // glyphs.back(), which has to happen before the next glyph is added.
    characters[static_cast<unsigned char>(c.code)] =
        fontRecipe.addGlyph(c.code, c.advance, c.yMin, 700);
    fontRecipe.glyphs.back().xMax = c.xMax;
  }
  fontRecipe.cmapSubtables = {fixture::unicodeFormat4(characters)};
  std::string text;
  const plfile::PlFile pl = convertEncoded(fontRecipe.build(), text);
  for (const ItalicCase& c : cases) {
    SCOPED_TRACE(c.code);
    const plfile::Char& ch = pl.chars.at(static_cast<unsigned char>(c.code));
    EXPECT_EQ(ch.italicText, c.italic);
    // Comparing the whole list checks both the order of the properties and the absence of others;
    // g, with a depth and an overhang, has all four.
    std::vector<std::string> order = {"CHARWD", "CHARHT"};
    if (c.yMin < 0) order.push_back("CHARDP");
    if (!c.italic.empty()) order.push_back("CHARIC");
    EXPECT_EQ(ch.properties, order);
  }
  // A glyph left of its advance (an xMax below it) gets none either.
  fontRecipe.glyphs[1].xMax = 900;
  // The changed recipe is built anew, and text is overwritten with this second result. The round
  // trip below therefore works on a file in which g alone has an italic correction.
  const plfile::PlFile left = convertEncoded(fontRecipe.build(), text);
  EXPECT_EQ(left.chars.at('A').italicText, "");
  // pltotf takes the file, and tftopl gives the italic corrections and the parameters back.
  if (support::findProgram("pltotf").empty() || support::findProgram("tftopl").empty()) {
    // The checks above need neither program, so outside CI the test ends here with their outcome
    // instead of being skipped.
    if (support::inCi()) FAIL() << "pltotf or tftopl is not installed";
    return;
  }
  support::TempDir dir;
  textest::roundTrip(dir, text);
}

}  // namespace

// --- real fonts against fontTools ---------------------------------------------------------------

namespace {

// The import check and the script run under this same interpreter, so fontTools is looked for
// where it will be used.
const char* const kPython = "/usr/bin/python3";

struct RealFont {
  const char* label;
  const char* path;
  bool fixedPitch;  // what the font is known to be, so that both kinds are met
};

// The path kpsewhich gives for a name, or an empty text.
std::string texFile(const std::string& name) {
  // The program is looked up before it is run, and a failed run gives an empty text as well. The
  // line end that kpsewhich prints is cut off, since it would otherwise become part of the file
  // name.
  if (support::findProgram("kpsewhich").empty()) return "";
  const support::Run run = support::runProgram("kpsewhich", {name}, ".");
  std::string path = run.status == 0 ? run.out : "";
  while (!path.empty() && path.back() == '\n') path.pop_back();
  return path;
}

}  // namespace

TEST(WordSpace, RealFontsAgreeWithFontTools) {
  const std::vector<RealFont> fonts = {
      {"DejaVu Sans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", false},
      {"DejaVu Sans Mono", "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", true},
      {"DejaVu Serif Italic", "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Italic.ttf", false},
      {"Latin Modern Roman Italic (CFF)",
       "/usr/share/texmf/fonts/opentype/public/lm/lmroman10-italic.otf", false},
      {"FreeSerif (CFF)", "/usr/share/fonts/opentype/freefont/FreeSerif.otf", false},
  };
  // Keeps the first reason found: each later check runs only while missing is empty. One absent
  // font is enough to stop the whole test, as a failure in CI and as a skip elsewhere.
  const std::string encoding = texFile("ec.enc");
  std::string missing = encoding.empty() ? "kpsewhich does not find ec.enc" : "";
  if (missing.empty() &&
      support::runProgram(kPython, {"-c", "import fontTools"}, ".").status != 0) {
    missing = std::string("fontTools is not installed for ") + kPython;
  }
  for (const RealFont& font : fonts) {
    if (missing.empty() && !std::filesystem::exists(font.path)) {
      missing = std::string(font.path) + " is not installed";
    }
  }
  if (!missing.empty()) {
    if (support::inCi()) FAIL() << missing;
    GTEST_SKIP() << missing;
  }
  const std::string script =
      (std::filesystem::path(ORVALE_SOURCE_DIR) / "tests/scripts/word_space.py").string();
  for (const RealFont& font : fonts) {
    SCOPED_TRACE(font.label);
    support::TempDir dir;
    const support::Run oracle =
        support::runProgram(kPython, {script, font.path, encoding}, dir.path);
    ASSERT_EQ(oracle.status, 0) << oracle.err;
    double unitsPerEm = 0;
    bool fixedPitch = false;
    std::optional<double> space;
    std::map<int, std::pair<double, double>> edges;  // code: advance, xMax
    // The script prints one fact a line, a word followed by its numbers; "space none" leaves space
    // empty, which the assertion after the loop catches.
    for (const std::string& line : support::lines(oracle.out)) {
      std::istringstream fields(line);
      std::string kind;
      fields >> kind;
      if (kind == "unitsPerEm") fields >> unitsPerEm;
      if (kind == "fixed") {
        int value = 0;
        fields >> value;
        fixedPitch = value != 0;
      }
      if (kind == "space" && line != "space none") {
        double advance = 0;
        fields >> advance;
        // Divides at once, so the script has to print its unitsPerEm line before the space line.
        space = advance / unitsPerEm;
      }
      if (kind == "code") {
        int code = 0;
        double advance = 0, xMax = 0;
        fields >> code >> advance >> xMax;
        edges[code] = {advance, xMax};
      }
    }
    ASSERT_GT(unitsPerEm, 0);
    ASSERT_EQ(fixedPitch, font.fixedPitch);
    ASSERT_TRUE(space.has_value());

    // Runs the program itself, not the conversion call used above. It writes its result into the
    // working directory under the font's stem, so DejaVuSans.ttf gives DejaVuSans.pl.
    const support::Run run = support::runOrvale({"-q", "-e", "ec.enc", font.path}, dir.path);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string stem = std::filesystem::path(font.path).stem().string();
    const std::string text = dir.read(stem + ".pl");
    const plfile::PlFile pl = plfile::parsePl(text);
    ASSERT_EQ(pl.error, "");
    for (const auto& [parameter, value] : fromSpace(*space, fixedPitch)) {
      EXPECT_EQ(pl.fontDimens.at(parameter), value) << parameter;
    }
    EXPECT_EQ(pl.fontDimens.at("QUAD"), "1.0000000");

    // Equal counts, together with the lookup of each code below, show that both sides hold the
    // same set of codes.
    ASSERT_EQ(pl.chars.size(), edges.size());
    int corrected = 0;
    for (const auto& [code, edge] : edges) {
      const auto [advance, xMax] = edge;
      const std::string expected = xMax > advance ? fixed7((xMax - advance) / unitsPerEm) : "";
      EXPECT_EQ(pl.chars.at(code).italicText, expected) << "code " << code;
      if (!expected.empty()) ++corrected;
    }
    // Every one of these fonts has glyphs that reach beyond their advance (f, and the italics).
    EXPECT_GT(corrected, 0);
    if (!support::findProgram("pltotf").empty() && !support::findProgram("tftopl").empty()) {
      textest::roundTrip(dir, text);
    } else if (support::inCi()) {
      // Records the failure without leaving the test, so the remaining fonts are still compared.
      ADD_FAILURE() << "pltotf or tftopl is not installed";
    }
  }
}
