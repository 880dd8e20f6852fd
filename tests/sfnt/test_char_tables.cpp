// The character tables: cmap and hmtx (loca and glyf are in tests/outline).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/font_job.h"
#include "base/settings.h"
#include "sfnt/readers.h"
#include "support.h"

namespace {

using fixture::Bytes;
using fixture::CmapSubtable;
using fixture::FontRecipe;
using fixture::Glyph;
using fixture::Table;
using Lines = std::vector<std::string>;
using support::characterLines;
using support::DirectJob;

const std::string kProgressToCmap =
    "Reading the `name' table.\n"
    "Reading the `head' table.\n"
    "Reading the `hhea' table.\n"
    "Reading the `OS/2' table.\n"
    "Reading the `post' table.\n"
    "Reading the `cmap' table.\n";
const std::string kAllProgress = kProgressToCmap +
                                 "Reading the `hmtx' table.\n"
                                 "Reading the `loca' table.\n"
                                 "Reading the `glyf' table.\n";

const std::string kTryEncoding = "Try `-e' flag with an encoding file, for example `-e ec.enc'.\n";

// --- cmap ---------------------------------------------------------------------------------------

TEST(CmapTable, FirstByteEncodingSubtableMapsTheCodes) {
  struct Case {
    std::string name;
    Bytes cmap;
    int result;
    std::string console;
    std::string comment;  // with -i; empty: none
    Lines characters;
  };
  const CmapSubtable format4{4, 0, Bytes(24, 0)};
  const CmapSubtable format6{6, 0, Bytes{0, 65, 0, 1, 0, 3}};
  const std::vector<Case> cases = {
      {"only a format-4 subtable",
       fixture::cmapTable({format4}),
       -1,
       kProgressToCmap + "test.ttf: Supported `cmap' is not found.\n" + kTryEncoding,
       "",
       {}},
      {"no subtables",
       fixture::cmapTable({}),
       -1,
       kProgressToCmap + "test.ttf: Supported `cmap' is not found.\n",
       "",
       {}},
      {"version 1",
       fixture::cmapTable({fixture::byteEncoding({{'A', 1}})}, 1),
       -1,
       kProgressToCmap + "test.ttf: Unsupported `cmap' version 1.",
       "",
       {}},
      {"first of several byte encodings, after other formats",
       fixture::cmapTable({format4, format6, fixture::byteEncoding({{'A', 1}}, 3),
                           fixture::byteEncoding({{'A', 2}, {'B', 2}}, 7)}),
       0,
       kAllProgress,
       "(COMMENT TrueType: cmap: Format: 0 version: 3)",
       {"(CHARACTER C A (CHARWD R 0.1000000) (CHARHT R 0.7000000) (CHARDP R 0.0100000) )"}},
      {"byte 0 is no glyph",
       fixture::cmapTable({fixture::byteEncoding({{0, 2}, {'A', 0}, {'B', 3}, {255, 1}})}),
       0,
       kAllProgress,
       "(COMMENT TrueType: cmap: Format: 0 version: 0)",
       {"(CHARACTER H 00 (CHARWD R 0.2000000) (CHARHT R 0.6000000) )",
        "(CHARACTER C B (CHARWD R 0.3000000) (CHARHT R 0.5000000) (CHARDP R 0.0200000) )",
        "(CHARACTER H FF (CHARWD R 0.1000000) (CHARHT R 0.7000000) (CHARDP R 0.0100000) )"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Table> tables =
        fixture::replaced(fixture::threeGlyphFont().tables(), "cmap", c.cmap);
    support::Settings settings;
    settings.infoLevel = 10;
    const support::Conversion conversion = support::convert(fixture::buildFont(tables), settings);
    EXPECT_EQ(conversion.result, c.result);
    EXPECT_EQ(conversion.console, c.console);
    if (c.comment.empty()) {
      EXPECT_EQ(conversion.pl.find("(COMMENT TrueType: cmap:"), std::string::npos);
    } else {
      EXPECT_NE(conversion.pl.find(c.comment + "\n"), std::string::npos) << conversion.pl;
    }
    EXPECT_EQ(characterLines(conversion.pl), c.characters);
  }
}

// A font refused for want of a byte map is told about -e when it has a Unicode map: an encoding
// record of a Unicode pair whose subtable's format is one that pair is read in.
TEST(CmapTable, FontWithoutByteMapButWithUnicodeMapIsToldAboutEncodings) {
  const fixture::CharMap characters = {{'A', 1}};
  const auto format4For = [&](std::uint16_t platform, std::uint16_t encoding) {
    return fixture::unicodeFormat4(characters, platform, encoding);
  };
  CmapSubtable format2{2, 0, Bytes(10, 0)};
  CmapSubtable format12Under31 = fixture::unicodeFormat12(characters, 3, 1);
  struct Case {
    const char* name;
    std::vector<CmapSubtable> subtables;
    bool hint;
  };
  const std::vector<Case> cases = {
      {"(3,1) format 4", {format4For(3, 1)}, true},
      {"(0,3) format 4", {format4For(0, 3)}, true},
      {"(0,0) format 4", {format4For(0, 0)}, true},
      {"(3,10) format 12", {fixture::unicodeFormat12(characters, 3, 10)}, true},
      {"(0,4) format 12", {fixture::unicodeFormat12(characters, 0, 4)}, true},
      {"(3,1) format 6", {fixture::unicodeFormat6(characters, 3, 1)}, true},
      {"(3,1) format 12, a format not read for the pair", {format12Under31}, false},
      {"(3,0) format 4, a symbol map", {format4For(3, 0)}, false},
      {"(1,0) format 4, a Macintosh map", {format4For(1, 0)}, false},
      {"(3,1) format 2", {format2}, false},
      {"no subtables", {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Table> tables = fixture::replaced(fixture::threeGlyphFont().tables(), "cmap",
                                                        fixture::cmapTable(c.subtables));
    const support::Conversion conversion = support::convert(fixture::buildFont(tables));
    EXPECT_EQ(conversion.result, -1);
    EXPECT_EQ(conversion.console, kProgressToCmap + "test.ttf: Supported `cmap' is not found.\n" +
                                      (c.hint ? kTryEncoding : ""));
  }
}

TEST(CmapTable, SevenBitCodesReadOnlyTheFirst128Bytes) {
  const Bytes cmap = fixture::cmapTable({fixture::byteEncoding({{'A', 1}, {127, 2}, {200, 3}})});
  DirectJob direct(cmap, 128);
  orvale::mapCode(direct.job, 200, 77);  // codes from charCount on are never touched
  EXPECT_EQ(orvale::readCmapTable(0, orvale::TableView(), direct.job), 0);
  EXPECT_EQ(direct.position(), 4 + 8 + 6 + 128);
  EXPECT_TRUE(orvale::isMapped(direct.job, 'A'));
  EXPECT_EQ(direct.job.glyphIndex['A'], 1);
  EXPECT_TRUE(orvale::isMapped(direct.job, 127));
  EXPECT_EQ(direct.job.glyphIndex[127], 2);
  EXPECT_FALSE(orvale::isMapped(direct.job, 0));
  EXPECT_TRUE(orvale::isMapped(direct.job, 200));
  EXPECT_EQ(direct.job.glyphIndex[200], 77);
  EXPECT_EQ(direct.console(), "");

  FontRecipe fontRecipe = fixture::threeGlyphFont();
  fontRecipe.codeToGlyph = {{'A', 1}, {127, 2}, {200, 3}};
  support::Settings settings;
  settings.charCount = 128;
  const support::Conversion conversion = support::convert(fontRecipe.build(), settings);
  ASSERT_EQ(conversion.result, 0);
  EXPECT_EQ(
      characterLines(conversion.pl),
      (Lines{"(CHARACTER C A (CHARWD R 0.1000000) (CHARHT R 0.7000000) (CHARDP R 0.0100000) )",
             "(CHARACTER H 7F (CHARWD R 0.2000000) (CHARHT R 0.6000000) )"}));
}

TEST(CmapTable, ArrayCutByTheEndOfTheFileLeavesTheRestWithoutGlyph) {
  FontRecipe fontRecipe = fixture::threeGlyphFont();
  Bytes cmap = fixture::cmapTable({fixture::byteEncoding({{'A', 1}, {101, 2}, {102, 3}})});
  cmap.resize(4 + 8 + 6 + 102);  // codes 0 to 101 are in the file
  ASSERT_EQ(cmap.size() % 4, 0u);
  std::vector<Table> tables = fixture::without(fontRecipe.tables(), "cmap");
  tables.push_back({"cmap", cmap});
  const Bytes font = fixture::buildFont(tables);
  const support::Conversion conversion = support::convert(font);
  ASSERT_EQ(conversion.result, 0) << conversion.console;
  EXPECT_EQ(
      characterLines(conversion.pl),
      (Lines{"(CHARACTER C A (CHARWD R 0.1000000) (CHARHT R 0.7000000) (CHARDP R 0.0100000) )",
             "(CHARACTER C e (CHARWD R 0.2000000) (CHARHT R 0.6000000) )"}));

  DirectJob direct(cmap);
  for (int code = 0; code < orvale::kCodeCount; ++code) orvale::mapCode(direct.job, code, 9);
  EXPECT_EQ(orvale::readCmapTable(0, orvale::TableView(), direct.job), 0);
  EXPECT_TRUE(orvale::isMapped(direct.job, 101));
  EXPECT_EQ(direct.job.glyphIndex[101], 2);
  for (int code = 102; code < 256; ++code) EXPECT_FALSE(orvale::isMapped(direct.job, code)) << code;
}

// The table offset plus the record's offset is a 32-bit sum that wraps.
TEST(CmapTable, SubtablePositionIsAWrappingThirtyTwoBitSum) {
  fixture::Writer cmap;
  cmap.u16(0).u16(1).u16(3).u16(1).u32(0x100 + 12);
  const CmapSubtable subtable = fixture::byteEncoding({{'A', 5}});
  cmap.u16(0).u16(262).u16(0).raw(subtable.body);
  DirectJob direct(cmap.bytes);
  EXPECT_EQ(orvale::readCmapTable(0xFFFFFF00, orvale::TableView(), direct.job), 0);
  EXPECT_TRUE(orvale::isMapped(direct.job, 'A'));
  EXPECT_EQ(direct.job.glyphIndex['A'], 5);
  EXPECT_EQ(direct.console(), "");
}

// --- hmtx ---------------------------------------------------------------------------------------

TEST(HmtxTable, GlyphsPastTheLongEntriesTakeTheLastOne) {
  struct Case {
    std::uint16_t numberOfHMetrics;
    Lines characters;
  };
  const std::vector<Case> cases = {
      {5,
       {"(CHARACTER C A (CHARWD R 0.1000000) )", "(CHARACTER C B (CHARWD R 0.2000000) )",
        "(CHARACTER C C (CHARWD R 0.3000000) )", "(CHARACTER C D (CHARWD R 0.4000000) )",
        "(CHARACTER H C0 (CHARWD R 0.2000000) )"}},
      {3,
       {"(CHARACTER C A (CHARWD R 0.1000000) )", "(CHARACTER C B (CHARWD R 0.2000000) )",
        "(CHARACTER C C (CHARWD R 0.2000000) )", "(CHARACTER C D (CHARWD R 0.2000000) )",
        "(CHARACTER H C0 (CHARWD R 0.2000000) )"}},
      {1,
       {"(CHARACTER C A (CHARWD R 0.5000000) )", "(CHARACTER C B (CHARWD R 0.5000000) )",
        "(CHARACTER C C (CHARWD R 0.5000000) )", "(CHARACTER C D (CHARWD R 0.5000000) )",
        "(CHARACTER H C0 (CHARWD R 0.5000000) )"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.numberOfHMetrics);
    FontRecipe fontRecipe;
    fontRecipe.head.unitsPerEm = 1000;
    // Every glyph has a long entry in the table; only numberOfHMetrics of them count.
    fontRecipe.glyphs = {{500, 0, 0, false}, {100, 0, 0}, {200, 0, 0}, {300, 0, 0}, {400, 0, 0}};
    fontRecipe.codeToGlyph = {{'A', 1}, {'B', 2}, {'C', 3}, {'D', 4}, {0xC0, 2}};
    fontRecipe.numberOfHMetrics = c.numberOfHMetrics;
    const support::Conversion conversion = support::convert(fontRecipe.build());
    ASSERT_EQ(conversion.result, 0) << conversion.console;
    EXPECT_EQ(characterLines(conversion.pl), c.characters);
  }
}

}  // namespace
