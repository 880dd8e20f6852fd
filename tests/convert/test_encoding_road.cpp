// The encoding road (-e): codes find their glyphs by the encoding's names, through the font's
// post names and its Unicode map; the PL file gets a CODINGSCHEME and a LIGTABLE of the
// encoding's LIGKERN statements and every kern of the font.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/encoding.h"
#include "base/settings.h"
#include "enc/encoding_file.h"
#include "encoding_road.h"
#include "support.h"

namespace {

using fixture::Bytes;
using fixture::CharMap;
using fixture::CmapSubtable;
using fixture::FontRecipe;
using Lines = std::vector<std::string>;
using road::convert;
using road::encodingText;
using road::glyphsFont;
using road::ligTable;
using road::Names;
using road::pltotf;
using road::readEncoding;

// "code:glyph" for every CHARACTER line, the glyph read back from the width.
std::string glyphsOf(const std::string& pl) {
  std::string result;
  for (const std::string& line : support::lines(pl)) {
    if (line.rfind("(CHARACTER ", 0) != 0) continue;
    const std::size_t width = line.find("(CHARWD R ");
    const double value = std::stod(line.substr(width + 10));
    if (!result.empty()) result += " ";
    result += line.substr(11, line.find(" (") - 11) + ":" +
              std::to_string(static_cast<int>(value * 10 + 0.5));
  }
  return result;
}

std::vector<std::string> linesWith(const std::string& text, const std::string& piece) {
  std::vector<std::string> found;
  for (const std::string& line : support::lines(text)) {
    if (line.find(piece) != std::string::npos) found.push_back(line);
  }
  return found;
}

// --- the Unicode map ----------------------------------------------------------------------------

TEST(EncodingRoad, CodesFindTheirGlyphsThroughTheUnicodeMap) {
  const Names names = {{'A', "A"},        {'B', "B"},       {'C', "C"},        {'Z', "Z"},
                       {0x80, "uni0416"}, {0x81, "u1D400"}, {0x82, "uniF000"}, {0x83, "Adieresis"}};
  const auto encoding = readEncoding(encodingText(names));
  const CharMap bmp = {{'A', 1}, {'B', 2}, {'C', 3}, {'Z', 4}, {0x416, 5}, {0xC4, 7}};
  CharMap wrapping = bmp;
  wrapping[0xF000] = 6;  // idDelta 6 - 0xF000 wraps round modulo 65536
  CharMap astral = bmp;
  astral[0x1D400] = 6;
  struct Case {
    const char* name;
    std::vector<CmapSubtable> subtables;
    std::string glyphs;
    std::string comment;
  };
  const std::vector<Case> cases = {
      {"format 4, a segment per run",
       {fixture::unicodeFormat4(bmp)},
       "C A:1 C B:2 C C:3 C Z:4 H 80:5 H 83:7",
       "format 4, platform 3, encoding 1"},
      {"format 4 through the glyph index array",
       {fixture::unicodeFormat4(bmp, 3, 1, true)},
       "C A:1 C B:2 C C:3 C Z:4 H 80:5 H 83:7",
       "format 4, platform 3, encoding 1"},
      {"format 4 with an idDelta that wraps",
       {fixture::unicodeFormat4(wrapping)},
       "C A:1 C B:2 C C:3 C Z:4 H 80:5 H 82:6 H 83:7",
       "format 4, platform 3, encoding 1"},
      {"format 4 of platform 0",
       {fixture::unicodeFormat4(bmp, 0, 3)},
       "C A:1 C B:2 C C:3 C Z:4 H 80:5 H 83:7",
       "format 4, platform 0, encoding 3"},
      {"format 12 with a character past the BMP",
       {fixture::unicodeFormat12(astral)},
       "C A:1 C B:2 C C:3 C Z:4 H 80:5 H 81:6 H 83:7",
       "format 12, platform 3, encoding 10"},
      {"format 6",
       {fixture::unicodeFormat6(bmp)},
       "C A:1 C B:2 C C:3 C Z:4 H 80:5 H 83:7",
       "format 6, platform 3, encoding 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FontRecipe fontRecipe = glyphsFont(7);
    fontRecipe.cmapSubtables = c.subtables;
    const support::Conversion conversion = convert(fontRecipe, *encoding, 10);
    ASSERT_EQ(conversion.result, 0) << conversion.console;
    EXPECT_EQ(glyphsOf(conversion.pl), c.glyphs);
    EXPECT_NE(conversion.pl.find("(COMMENT TrueType: cmap: Unicode map: " + c.comment + ")\n"),
              std::string::npos)
        << conversion.pl;
  }
}

// The subtables in the order of preference, whatever their order in the table; one that does
// not fit its table is passed over with a warning.
TEST(EncodingRoad, UnicodeMapIsTheFirstInTheOrderOfPreference) {
  const auto encoding = readEncoding(encodingText({{'A', "A"}}));
  const CmapSubtable byGlyph1 = fixture::unicodeFormat4({{'A', 1}});
  const CmapSubtable format12 = fixture::unicodeFormat12({{'A', 2}});
  CmapSubtable damaged12 = fixture::unicodeFormat12({{'A', 2}});
  (*damaged12.whole)[15] = 9;  // numGroups 9: the groups run past the table
  CmapSubtable format6 = fixture::unicodeFormat6({{'A', 3}}, 0, 3);
  CmapSubtable symbol = fixture::unicodeFormat4({{'A', 4}}, 3, 0);
  struct Case {
    const char* name;
    std::vector<CmapSubtable> subtables;
    std::string glyphs;
    bool warned;
  };
  const std::vector<Case> cases = {
      {"(3,10) format 12 before (3,1) format 4", {byGlyph1, format12}, "C A:2", false},
      {"(3,1) format 4 before format 6", {format6, byGlyph1}, "C A:1", false},
      {"format 6 when nothing else", {symbol, format6}, "C A:3", false},
      {"a damaged format 12 is passed over", {damaged12, byGlyph1}, "C A:1", true},
      {"no Unicode map at all", {symbol}, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FontRecipe fontRecipe = glyphsFont(4);
    fontRecipe.cmapSubtables = c.subtables;
    const support::Conversion conversion = convert(fontRecipe, *encoding);
    EXPECT_EQ(glyphsOf(conversion.pl), c.glyphs);
    EXPECT_EQ(conversion.console.find("test.ttf: The `cmap' subtable of format 12 for platform "
                                      "3, encoding 10 does not fit its table; it was passed "
                                      "over.\n") != std::string::npos,
              c.warned)
        << conversion.console;
  }
}

// --- glyph names --------------------------------------------------------------------------------

TEST(EncodingRoad, FontsOwnNamesComeBeforeTheUnicodeMap) {
  const Names names = {{'A', "A"},   {'B', "B"},        {'C', "Cfancy"}, {'D', "D.sc"},
                       {'E', "f_i"}, {'F', "dotlessj"}, {'G', "uni0041"}};
  const auto encoding = readEncoding(encodingText(names));
  FontRecipe fontRecipe = glyphsFont(8);
  // Glyph 5 is named A, as glyph 6 is: the first one counts, and beats the Unicode map's glyph 1
  // for U+0041; B has no name of its own and goes through the map; "#36" is the standard A.
  fontRecipe.glyphNames = {".notdef", "Aleph", "B.alt", "Cfancy", "D.sc", "A", "A", "f_i", "x"};
  fontRecipe.cmapSubtables = {fixture::unicodeFormat4({{'A', 1}, {'B', 8}, {0x237, 2}})};
  const support::Conversion conversion = convert(fontRecipe, *encoding);
  ASSERT_EQ(conversion.result, 0) << conversion.console;
  // dotlessj is not U+F6BE in this font, so it tries U+0237; uni0041 is U+0041.
  EXPECT_EQ(glyphsOf(conversion.pl), "C A:5 C B:8 C C:3 C D:4 C E:7 C F:2 C G:1");

  // Standard names: format 1.0 names glyphs 0 to 257 by the standard list (A is glyph 36), and
  // format 2.0 indexes below 258 take those names.
  FontRecipe standard = glyphsFont(40);
  standard.post.format = 0x00010000;
  standard.cmapSubtables = {fixture::unicodeFormat4({{'B', 1}})};
  const support::Conversion format1 = convert(standard, *encoding);
  EXPECT_EQ(glyphsOf(format1.pl), "C A:36 C B:37");
  standard.glyphNames = std::vector<std::string>(41, "x");
  (*standard.glyphNames)[3] = "#36";
  const support::Conversion format2 = convert(standard, *encoding);
  EXPECT_EQ(glyphsOf(format2.pl), "C A:3 C B:1");
}

TEST(EncodingRoad, MissingGlyphsAreCountedAndNamedUnderInfo) {
  const Names names = {{'A', "A"}, {'B', "B"}, {'C', "C"}, {0x2D, "hyphen"}, {0x7F, "hyphen"}};
  const auto encoding = readEncoding(encodingText(names));
  FontRecipe fontRecipe = glyphsFont(2);
  fontRecipe.cmapSubtables = {fixture::unicodeFormat4({{'A', 1}})};
  const support::Conversion conversion = convert(fontRecipe, *encoding, 10);
  ASSERT_EQ(conversion.result, 0) << conversion.console;
  EXPECT_EQ(glyphsOf(conversion.pl), "C A:1");
  EXPECT_NE(conversion.console.find("Reading the `cmap' table.\n"
                                    "4 glyphs of the encoding are not in the font.\n"
                                    "Reading the `hmtx' table.\n"),
            std::string::npos)
      << conversion.console;
  EXPECT_EQ(
      linesWith(conversion.pl, "is not in the font"),
      (Lines{"(COMMENT TrueType: cmap: Glyph hyphen of the encoding (C -) is not in the font)",
             "(COMMENT TrueType: cmap: Glyph B of the encoding (C B) is not in the font)",
             "(COMMENT TrueType: cmap: Glyph C of the encoding (C C) is not in the font)",
             "(COMMENT TrueType: cmap: Glyph hyphen of the encoding (H 7F) is not in the "
             "font)"}));
  // Quiet: no progress line; without -i: no comments.
  const support::Conversion quiet = convert(fontRecipe, *encoding, 0, 1);
  EXPECT_EQ(quiet.console, "");
  EXPECT_EQ(quiet.pl.find("(COMMENT TrueType: cmap:"), std::string::npos);

  const auto one = readEncoding(encodingText({{'A', "A"}, {'B', "B"}}));
  const support::Conversion single = convert(fontRecipe, *one);
  EXPECT_NE(single.console.find("\n1 glyph of the encoding is not in the font.\n"),
            std::string::npos);

  const auto none = readEncoding(encodingText({{'B', "B"}, {'C', "C"}}));
  const support::Conversion failed = convert(fontRecipe, *none);
  EXPECT_EQ(failed.result, -1);
  EXPECT_NE(failed.console.find("Reading the `cmap' table.\n"
                                "test.ttf: None of the glyphs of the encoding is in the font.\n"),
            std::string::npos)
      << failed.console;
}

// The header is the byte road's with the encoding's own name as CODINGSCHEME, cut to 39 bytes.
TEST(EncodingRoad, CodingSchemeFollowsTheFaceLine) {
  const std::string longName(45, 'N');
  const auto encoding = readEncoding(encodingText({{'A', "A"}}, "", longName));
  FontRecipe fontRecipe = glyphsFont(1);
  fontRecipe.cmapSubtables = {fixture::unicodeFormat4({{'A', 1}})};
  const support::Conversion conversion = convert(fontRecipe, *encoding);
  ASSERT_EQ(conversion.result, 0) << conversion.console;
  EXPECT_NE(
      conversion.pl.find("(FACE F MRR)\n(CODINGSCHEME " + std::string(39, 'N') + ")\n(FONTDIMEN\n"),
      std::string::npos)
      << conversion.pl;
}

// --- the LIGTABLE -------------------------------------------------------------------------------

// Letters a to h at their codes, f f i ligatures, hyphen at two codes, and the boundary.
Names ligatureNames() {
  Names names;
  for (char c = 'a'; c <= 'h'; ++c) names[c] = std::string(1, c);
  names[0x0B] = "ff";
  names[0x0C] = "fi";
  names[0x2D] = "hyphen";
  names[0x7F] = "hyphen";
  names[0x15] = "endash";
  names[0x20] = "space";
  return names;
}

FontRecipe ligatureFont() {
  FontRecipe fontRecipe = glyphsFont(14);
  CharMap characters;
  for (char c = 'a'; c <= 'h'; ++c) characters[static_cast<std::uint32_t>(c)] = c - 'a' + 1;
  characters[0xFB00] = 9;   // ff
  characters[0xFB01] = 10;  // fi
  characters['-'] = 11;
  characters[0x2013] = 12;  // endash
  characters[' '] = 13;
  fontRecipe.cmapSubtables = {fixture::unicodeFormat4(characters)};
  return fontRecipe;
}

TEST(EncodingRoad, LigKernStatementsBecomeLigSteps) {
  const std::string ligkern =
      "% LIGKERN a b =: c ; a c |=: d ; a d |=:> e ; a e =:| f ;\n"
      "% LIGKERN b a =:|> c ; b b |=:| d ; b c |=:|> e ; b d |=:|>> f ;\n"
      "% LIGKERN a b =: h ;\n"                 // a second rule for a b: the first one acts
      "% LIGKERN hyphen hyphen =: endash ;\n"  // hyphen at two codes, on both sides
      "% LIGKERN c missing =: a ; c g =: fl ; a ff =: b ;\n";  // not in the encoding or font
  const auto encoding = readEncoding(encodingText(ligatureNames(), ligkern));
  FontRecipe fontRecipe = ligatureFont();
  fontRecipe.cmapSubtables = {fixture::unicodeFormat4({{'a', 1},
                                                       {'b', 2},
                                                       {'c', 3},
                                                       {'d', 4},
                                                       {'e', 5},
                                                       {'f', 6},
                                                       {'g', 7},
                                                       {'h', 8},
                                                       {'-', 11},
                                                       {0x2013, 12}})};
  const support::Conversion conversion = convert(fontRecipe, *encoding, 10);
  ASSERT_EQ(conversion.result, 0) << conversion.console;
  EXPECT_EQ(ligTable(conversion.pl),
            "(LIGTABLE\n"
            "  (LABEL C -)\n"
            "  (LIG C - H 15)\n"
            "  (LIG H 7F H 15)\n"
            "  (STOP)\n"
            "  (LABEL C a)\n"
            "  (LIG C b C c)\n"
            "  (/LIG C c C d)\n"
            "  (/LIG> C d C e)\n"
            "  (LIG/ C e C f)\n"
            "  (STOP)\n"
            "  (LABEL C b)\n"
            "  (LIG/> C a C c)\n"
            "  (/LIG/ C b C d)\n"
            "  (/LIG/> C c C e)\n"
            "  (/LIG/>> C d C f)\n"
            "  (STOP)\n"
            "  (LABEL H 7F)\n"
            "  (LIG C - H 15)\n"
            "  (LIG H 7F H 15)\n"
            "  (STOP) )\n");
  EXPECT_EQ(linesWith(conversion.pl, "LIGKERN"),
            (Lines{"(COMMENT LIGKERN c missing =: a ; is left out: a glyph is not in the encoding)",
                   "(COMMENT LIGKERN c g =: fl ; is left out: a glyph is not in the encoding)",
                   "(COMMENT LIGKERN a ff =: b ; is left out: a glyph is not in the font)"}));
}

TEST(EncodingRoad, BoundaryCharacterInEachRole) {
  const std::string ligkern = "% LIGKERN || = 32 ; || a =: b ; a || =: c ; || || =: d ;\n";
  const auto encoding = readEncoding(encodingText(ligatureNames(), ligkern));
  const support::Conversion conversion = convert(ligatureFont(), *encoding);
  ASSERT_EQ(conversion.result, 0) << conversion.console;
  const std::size_t boundary = conversion.pl.find("(BOUNDARYCHAR H 20)\n(LIGTABLE\n");
  ASSERT_NE(boundary, std::string::npos) << conversion.pl;
  EXPECT_EQ(conversion.pl.substr(boundary + 20),
            "(LIGTABLE\n"
            "  (LABEL BOUNDARYCHAR)\n"
            "  (LIG C a C b)\n"
            "  (LIG H 20 C d)\n"
            "  (STOP)\n"
            "  (LABEL C a)\n"
            "  (LIG H 20 C c)\n"
            "  (STOP) )\n");

  // Without "|| = N" there is no boundary character for a right boundary.
  const auto unset =
      readEncoding(encodingText(ligatureNames(), "% LIGKERN a || =: c ; || a =: b ;\n"));
  const support::Conversion without = convert(ligatureFont(), *unset, 10);
  EXPECT_EQ(without.pl.find("(BOUNDARYCHAR"), std::string::npos);
  EXPECT_EQ(ligTable(without.pl),
            "(LIGTABLE\n  (LABEL BOUNDARYCHAR)\n  (LIG C a C b)\n  (STOP) )\n");
  EXPECT_NE(without.pl.find("(COMMENT LIGKERN a || =: c ; is left out: the encoding sets no "
                            "boundary character)"),
            std::string::npos);
}

TEST(EncodingRoad, EveryKernOfTheKernTableLessRemovalsAndLigatures) {
  const std::string ligkern = "% LIGKERN a {} c ; * {} h ; a b =: g ;\n";
  const auto encoding = readEncoding(encodingText(ligatureNames(), ligkern));
  FontRecipe fontRecipe = ligatureFont();
  fontRecipe.kern = std::vector<fixture::KernSubtable>{{0x0001,
                                                        {{1, 2, -10},  // a b: has a LIG
                                                         {1, 3, -20},  // a c: removed
                                                         {1, 4, 0},    // a d: zero, passed over
                                                         {1, 4, -40},  // a d: the first nonzero
                                                         {1, 4, -45},  // a d again: not this one
                                                         {1, 8, -50},  // a h: removed by * {} h
                                                         {11, 1, 30},  // hyphen a, two codes
                                                         {4, 5, 60}},
                                                        {},
                                                        std::nullopt}};
  for (const std::int16_t kernMode : {orvale::kSortedKerning, orvale::kStreamedKerning}) {
    SCOPED_TRACE(kernMode);
    support::Settings settings;
    settings.encoding = encoding.get();
    settings.kernMode = kernMode;
    const support::Conversion conversion = support::convert(fontRecipe.build(), settings);
    ASSERT_EQ(conversion.result, 0) << conversion.console;
    EXPECT_EQ(ligTable(conversion.pl),
              "(LIGTABLE\n"
              "  (LABEL C -)\n"
              "  (KRN C a R 0.0300000)\n"
              "  (STOP)\n"
              "  (LABEL C a)\n"
              "  (LIG C b C g)\n"
              "  (KRN C d R -0.0400000)\n"
              "  (STOP)\n"
              "  (LABEL C d)\n"
              "  (KRN C e R 0.0600000)\n"
              "  (STOP)\n"
              "  (LABEL H 7F)\n"
              "  (KRN C a R 0.0300000)\n"
              "  (STOP) )\n");
    // No limit of 256 and no sorting in this road.
    EXPECT_EQ(conversion.console.find("kerning data"), std::string::npos) << conversion.console;
  }
}

// --- ligature loops ----------------------------------------------------------------------------

// Ligatures that keep a character can send TeX round for ever; pltotf then clears every
// ligature of the font. Random programs over four letters, each run through orvale and pltotf:
// what orvale writes never loops, and a statement is left out only when the table with it
// would loop, as pltotf sees it.
TEST(EncodingRoad, LigatureLoopsAreLeftOutAsPltotfFindsThem) {
  if (support::findProgram("pltotf").empty()) {
    if (support::inCi()) FAIL() << "pltotf is not installed";
    GTEST_SKIP() << "pltotf is not installed";
  }
  const char* const ops[] = {"=:", "|=:", "|=:>", "=:|", "=:|>", "|=:|", "|=:|>", "|=:|>>"};
  const char* const plOps[] = {"LIG",   "/LIG",  "/LIG>",  "LIG/",
                               "LIG/>", "/LIG/", "/LIG/>", "/LIG/>>"};
  std::mt19937 random(20261220);
  FontRecipe fontRecipe = ligatureFont();
  int looping = 0;
  int kept = 0;
  for (int round = 0; round < 120; ++round) {
    SCOPED_TRACE(round);
    // Three statements on distinct pairs of the letters a to d.
    std::string ligkern = "% LIGKERN";
    std::map<std::pair<char, char>, std::string> table;  // the PL steps of all statements
    while (table.size() < 3) {
      const char left = static_cast<char>('a' + random() % 4);
      const char right = static_cast<char>('a' + random() % 4);
      const char result = static_cast<char>('a' + random() % 4);
      const std::size_t op = random() % 8;
      if (table.count({left, right}) != 0) continue;
      ligkern += std::string(" ") + left + " " + right + " " + ops[op] + " " + result + " ;";
      table[{left, right}] =
          std::string("  (") + plOps[op] + " C " + right + " C " + result + ")\n";
    }
    const auto encoding = readEncoding(encodingText(ligatureNames(), ligkern + "\n"));
    support::Settings settings;
    settings.encoding = encoding.get();
    settings.quiet = 1;
    const support::Conversion conversion = support::convert(fontRecipe.build(), settings);
    ASSERT_EQ(conversion.result, 0) << conversion.console;
    const support::Run written = pltotf(conversion.pl);
    EXPECT_EQ(written.out.find("Infinite ligature loop"), std::string::npos)
        << ligkern << "\n"
        << ligTable(conversion.pl) << written.out;

    // The same table with every statement, written here.
    std::string whole = conversion.pl.substr(0, conversion.pl.find("(LIGTABLE")) + "(LIGTABLE\n";
    char label = 0;
    for (const auto& [pair, step] : table) {
      if (pair.first != label) {
        if (label != 0) whole += "  (STOP)\n";
        whole += std::string("  (LABEL C ") + pair.first + ")\n";
        label = pair.first;
      }
      whole += step;
    }
    whole += "  (STOP) )\n";
    const bool wholeLoops = pltotf(whole).out.find("Infinite ligature loop") != std::string::npos;
    const bool leftOut =
        conversion.console.find("would make TeX loop for ever") != std::string::npos;
    EXPECT_EQ(leftOut, wholeLoops) << ligkern << "\n" << conversion.console;
    (wholeLoops ? looping : kept) += 1;
  }
  // Both kinds came up.
  EXPECT_GT(looping, 5);
  EXPECT_GT(kept, 5);
  std::printf("[ loops    ] %d of 120 random tables loop, %d do not\n", looping, kept);
}

}  // namespace
