// The TrueType outlines: loca and glyf.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/font_job.h"
#include "outline/glyf.h"
#include "support.h"

namespace {

using fixture::Bytes;
using fixture::FontRecipe;
using fixture::Glyph;
using fixture::Table;
using Lines = std::vector<std::string>;
using support::characterLines;
using support::DirectJob;

// The complete console output of a clean conversion, compared whole, so one extra warning or a
// change in the order in which tables are read fails the test. loca comes before glyf because its
// offsets locate the outlines.
const std::string kAllProgress =
    "Reading the `name' table.\n"
    "Reading the `head' table.\n"
    "Reading the `hhea' table.\n"
    "Reading the `OS/2' table.\n"
    "Reading the `post' table.\n"
    "Reading the `cmap' table.\n"
    "Reading the `hmtx' table.\n"
    "Reading the `loca' table.\n"
    "Reading the `glyf' table.\n";

// --- loca and glyf ------------------------------------------------------------------------------

// Glyph 1 with an outline, 2 without (a space), 3 with one, 4 without at the end of the table.
FontRecipe spaceFont() {
  FontRecipe fontRecipe;
  fontRecipe.head.unitsPerEm = 1000;
  // Each entry is advance width, lowest y and highest y, with false for a glyph without an
  // outline. The first entry is glyph 0. At 1000 units per em, glyph 1 gives a width of 0.6, a
  // height of 0.7 and, from -100, a depth of 0.1.
  fontRecipe.glyphs = {
      {500, 0, 0, false}, {600, -100, 700}, {250, 0, 0, false}, {500, 0, 650}, {300, 0, 0, false}};
  fontRecipe.codeToGlyph = {{'A', 1}, {' ', 2}, {'B', 3}, {'Z', 4}};
  return fontRecipe;
}

TEST(LocaTable, ShortAndLongFormsAndGlyphsWithoutData) {
  struct Case {
    std::int16_t indexToLocFormat;
    bool longForm;
  };
  // Only the value 0 selects the short form. Every other value, negative ones included, must be
  // read as long, so longForm tells the fixture which encoding to write.
  const std::vector<Case> cases = {{0, false}, {1, true}, {2, true}, {-1, true}, {0x7FFF, true}};
  const Lines expected = {
      "(CHARACTER H 20 (CHARWD R 0.2500000) )",
      "(CHARACTER C A (CHARWD R 0.6000000) (CHARHT R 0.7000000) (CHARDP R 0.1000000) )",
      "(CHARACTER C B (CHARWD R 0.5000000) (CHARHT R 0.6500000) )",
      "(CHARACTER C Z (CHARWD R 0.3000000) )",
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.indexToLocFormat);
    FontRecipe fontRecipe = spaceFont();
    fontRecipe.head.indexToLocFormat = c.indexToLocFormat;
    const fixture::GlyfLoca outlines = fixture::glyfAndLoca(fontRecipe.glyphs, c.longForm);
    // Both tables are replaced together, since the loca offsets are valid only for the glyf bytes
    // built with them.
    const std::vector<Table> tables = fixture::replaced(
        fixture::replaced(fontRecipe.tables(), "glyf", outlines.glyf), "loca", outlines.loca);
    const support::Conversion conversion = support::convert(fixture::buildFont(tables));
    ASSERT_EQ(conversion.result, 0) << conversion.console;
    EXPECT_EQ(conversion.console, kAllProgress);
    EXPECT_EQ(characterLines(conversion.pl), expected);
  }
}

// A short entry is unsigned: 0x8000 stands for the offset 65536.
TEST(LocaTable, ShortEntry0x8000IsOffset65536) {
  fixture::Writer glyf;
  glyf.s16(1).s16(0).s16(-50).s16(500).s16(300).u16(0);  // glyph 0
  // The padding makes glyph 1 start at exactly 65536. Glyph 0 has a different box, so an offset
  // cut to 16 bits would land on it and give a height of 0.3 instead of 0.7.
  glyf.zeros(65536 - glyf.bytes.size());
  glyf.s16(1).s16(0).s16(-100).s16(500).s16(700).u16(0);  // glyph 1
  fixture::Writer loca;
  // Short entries hold half the offset: 0x8000 gives 65536 and 0x8006 gives 65548, the end of the
  // 12 bytes of glyph 1. Two glyphs need three entries.
  loca.u16(0).u16(0x8000).u16(0x8006);
  FontRecipe fontRecipe;
  fontRecipe.head.unitsPerEm = 1000;
  // The recipe's own box is zero, so the expected height and depth can come only from the replaced
  // glyf table.
  fontRecipe.addGlyph('A', 600, 0, 0);
  const std::vector<Table> tables = fixture::replaced(
      fixture::replaced(fontRecipe.tables(), "glyf", glyf.bytes), "loca", loca.bytes);
  const support::Conversion conversion = support::convert(fixture::buildFont(tables));
  ASSERT_EQ(conversion.result, 0) << conversion.console;
  EXPECT_EQ(
      characterLines(conversion.pl),
      (Lines{"(CHARACTER C A (CHARWD R 0.6000000) (CHARHT R 0.7000000) (CHARDP R 0.1000000) )"}));

  DirectJob direct(loca.bytes);
  // The results are indexed by character code, not by glyph number, so the code needs its glyph
  // before loca is read.
  orvale::mapCode(direct.job, 'A', 1);
  direct.job.indexToLocFormat = 0;
  EXPECT_EQ(orvale::readLocaTable(0, direct.job), 0);
  EXPECT_EQ(direct.job.glyphOffset['A'], 65536u);
  EXPECT_TRUE(direct.job.glyphHasData['A']);
}

TEST(GlyfTable, GlyphWithoutDataHasNoHeightOrDepthWhateverTheAdjustments) {
  FontRecipe fontRecipe = spaceFont();
  support::Settings settings;
  // The adjustments are in font units: A's height becomes 700 + 10 and its depth 100 + 5. B has no
  // depth and still gets no CHARDP, so the depth adjustment does not create one.
  settings.heightAdjust = 10;
  settings.depthAdjust = 5;
  const support::Conversion conversion = support::convert(fontRecipe.build(), settings);
  ASSERT_EQ(conversion.result, 0) << conversion.console;
  EXPECT_EQ(
      characterLines(conversion.pl),
      (Lines{"(CHARACTER H 20 (CHARWD R 0.2500000) )",
             "(CHARACTER C A (CHARWD R 0.6000000) (CHARHT R 0.7100000) (CHARDP R 0.1050000) )",
             "(CHARACTER C B (CHARWD R 0.5000000) (CHARHT R 0.6600000) )",
             "(CHARACTER C Z (CHARWD R 0.3000000) )"}));
}

TEST(GlyfTable, CodesSharingAGlyphGetEqualEntries) {
  FontRecipe fontRecipe = fixture::threeGlyphFont();
  // Three codes share glyph 3 and each needs its own full entry. Glyph 2 has no code and so must
  // not appear in the output.
  fontRecipe.codeToGlyph = {{'A', 3}, {'a', 3}, {0xC0, 3}, {'B', 1}};
  const support::Conversion conversion = support::convert(fontRecipe.build());
  ASSERT_EQ(conversion.result, 0) << conversion.console;
  EXPECT_EQ(
      characterLines(conversion.pl),
      (Lines{"(CHARACTER C A (CHARWD R 0.3000000) (CHARHT R 0.5000000) (CHARDP R 0.0200000) )",
             "(CHARACTER C B (CHARWD R 0.1000000) (CHARHT R 0.7000000) (CHARDP R 0.0100000) )",
             "(CHARACTER C a (CHARWD R 0.3000000) (CHARHT R 0.5000000) (CHARDP R 0.0200000) )",
             "(CHARACTER H C0 (CHARWD R 0.3000000) (CHARHT R 0.5000000) (CHARDP R 0.0200000) )"}));
}

// The table offset plus the glyph's offset is a 32-bit sum that wraps.
TEST(GlyfTable, GlyphPositionIsAWrappingThirtyTwoBitSum) {
  fixture::Writer glyf;
  glyf.zeros(16).s16(1).s16(0).s16(-123).s16(500).s16(456).u16(0);
  DirectJob direct(glyf.bytes);
  orvale::mapCode(direct.job, 'A', 1);
  // No loca table is read here, so its results for the code are set by hand.
  direct.job.glyphHasData['A'] = true;
  // 0xFFFFFF00 + 0x110 is 0x100000010, which wraps to 16, just past the zero padding where the
  // glyph starts. A wider sum would point far outside the buffer.
  direct.job.glyphOffset['A'] = 0x100 + 16;
  EXPECT_EQ(orvale::readGlyfTable(0xFFFFFF00, direct.job), 0);
  EXPECT_EQ(direct.job.yMin['A'], -123);
  EXPECT_EQ(direct.job.yMax['A'], 456);
}

}  // namespace
