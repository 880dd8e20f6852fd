// Big-endian input at the end of the file, the file header, the table directory and the order in
// which the tables are read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "base/big_endian.h"
#include "base/encoding.h"
#include "enc/encoding_file.h"
#include "support.h"

namespace {

using fixture::Bytes;
using fixture::FontRecipe;
using fixture::Table;

using support::InputFile;

// The order is the order in which the tables are read, and the tests below lean on it: a table's
// index here is also the number of progress lines printed before its own. The texts must match the
// console output exactly, since they are compared whole and also searched by tag.
const std::vector<std::string> kProgressLines = {
    "Reading the `name' table.\n", "Reading the `head' table.\n", "Reading the `hhea' table.\n",
    "Reading the `OS/2' table.\n", "Reading the `post' table.\n", "Reading the `cmap' table.\n",
    "Reading the `hmtx' table.\n", "Reading the `loca' table.\n", "Reading the `glyf' table.\n",
};

std::string firstProgressLines(std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += kProgressLines.at(i);
  return text;
}

// The arguments are the code, the advance width, yMin and yMax in font units. Expected PL numbers
// further down depend on them at 2048 units per em: 1366 / 2048 gives the width 0.6669922 of `A',
// and 1409 / 2048 its height 0.6879883.
FontRecipe sampleFont() {
  FontRecipe fontRecipe;
  fontRecipe.addGlyph('A', 1366, 0, 1409);
  fontRecipe.addGlyph('g', 1139, -431, 1082);
  return fontRecipe;
}

// An empty part is found in every text, so callers whose expected line may be empty test for that
// first.
bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Three reads in a row from one input show that the end is lasting: once the bytes run out, each
// further read gives 0xFFFF again. A lone last byte is not returned as half a value, so 12 34 AB
// gives 0x1234 and then 0xFFFF, not 0xABFF. The last case shows that a stored 0xFFFF looks the
// same as the end.
TEST(BigEndianInput, ReadsHighByteFirstAndYieldsAllOnesAtTheEnd) {
  struct Case {
    Bytes bytes;
    std::uint16_t first;
    std::uint16_t second;
  };
  const std::vector<Case> cases = {
      {{0x12, 0x34, 0xAB, 0xCD}, 0x1234, 0xABCD},
      {{0x12, 0x34, 0xAB}, 0x1234, 0xFFFF},  // one byte left
      {{0x12}, 0xFFFF, 0xFFFF},
      {{}, 0xFFFF, 0xFFFF},
      {{0x00, 0x00, 0xFF, 0xFF}, 0x0000, 0xFFFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "size " << c.bytes.size());
    InputFile input(c.bytes);
    EXPECT_EQ(orvale::readU16(input.input()), c.first);
    EXPECT_EQ(orvale::readU16(input.input()), c.second);
    EXPECT_EQ(orvale::readU16(input.input()), 0xFFFF);
  }
}

// A 32-bit value behaves as two 16-bit reads, high half first, and each half turns to all ones by
// itself. For FF F4 00 the high half is 0xFFF4, and the single byte left makes the low half
// 0xFFFF. In a Fixed the high half is signed and the fraction is added to it: 0xFFF38000 is -13
// with fraction 0x8000, that is -12.5.
TEST(BigEndianInput, ThirtyTwoBitAndFixedReadsCarryAllOnesInTheMissingHalf) {
  struct Case {
    Bytes bytes;
    std::uint32_t u32;
    std::int16_t integerPart;
    std::uint16_t fraction;
  };
  const std::vector<Case> cases = {
      {{0x00, 0x01, 0x00, 0x00}, 0x00010000, 1, 0x0000},
      {{0xFF, 0xF3, 0x80, 0x00}, 0xFFF38000, -13, 0x8000},
      {{0xFF, 0xF4, 0x00}, 0xFFF4FFFF, -12, 0xFFFF},
      {{0x12, 0x34}, 0x1234FFFF, 0x1234, 0xFFFF},
      {{0x12}, 0xFFFFFFFF, -1, 0xFFFF},
      {{}, 0xFFFFFFFF, -1, 0xFFFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "size " << c.bytes.size());
    {
      // The 32-bit read uses up the bytes, so it gets an input of its own and the Fixed read below
      // starts again at the first byte.
      InputFile input(c.bytes);
      EXPECT_EQ(orvale::readU32(input.input()), c.u32);
    }
    InputFile input(c.bytes);
    const orvale::Fixed value = orvale::readFixed(input.input());
    EXPECT_EQ(value.integerPart, c.integerPart);
    EXPECT_EQ(value.fraction, c.fraction);
  }
}

// The version is printed in upper-case hexadecimal without leading zeros, so 0x00020000 appears as
// 20000. The refusal comes before any table is read, which is why the fonts with complete tables
// and the few stray bytes behave alike.
TEST(FileHeader, UnsupportedSfntVersionIsRefusedAfterTheFileNameComment) {
  struct Case {
    Bytes font;
    std::string message;
    std::string hint;  // the line after the refusal, for a kind of font file we know
  };
  const std::string otto =
      "This is an OpenType font with PostScript outlines: try `-e' flag with an encoding file, "
      "for example `-e ec.enc'.\n";
  const std::string collection =
      "This is a font collection (.ttc): try `-e' flag with an encoding file, for example "
      "`-e ec.enc', which reads each of its fonts.\n";
  const std::string woff =
      "This is a compressed web font (WOFF): unpack it into a .ttf or .otf file first.\n";
  std::string names = "/E [\n";
  // The conditional binds tighter than +=, so each pass adds one name: /A for code 65 and /.notdef
  // for the other 255. That makes a full vector of 256 names.
  for (int code = 0; code < 256; ++code) names += code == 'A' ? "/A\n" : "/.notdef\n";
  names += "] def\n";
  orvale::Encoding encoding;
  // The conversions with an encoding below need a filled one, so a failure here ends the test at
  // once.
  ASSERT_EQ(orvale::readEncodingText("test.enc", names.data(), names.size(), encoding, stderr), 0);
  const std::vector<Table> tables = sampleFont().tables();
  // The first four characters, 48 65 6C 6C in hexadecimal, are taken as the version and show up in
  // the expected message.
  const std::string text = "Hello, world\n";
  // The font cases differ in nothing but the version number, and the hint depends on its exact
  // value: 774F4632 has one, 774F4633 has none. The two shortest inputs follow the end-of-file
  // rule: 00 01 00 reads as 0x0001 and 0xFFFF, printed as 1FFFF, and a single byte reads as
  // FFFFFFFF.
  const std::vector<Case> cases = {
      {fixture::buildFont(tables, 0x00020000), "test.ttf: Unsupported version of sfnt 20000\n", ""},
      {fixture::buildFont(tables, 0x00010001), "test.ttf: Unsupported version of sfnt 10001\n", ""},
      {fixture::buildFont(tables, 0x74746366), "test.ttf: Unsupported version of sfnt 74746366\n",
       collection},
      {fixture::buildFont(tables, 0x4F54544F), "test.ttf: Unsupported version of sfnt 4F54544F\n",
       otto},
      {fixture::buildFont(tables, 0x774F4646), "test.ttf: Unsupported version of sfnt 774F4646\n",
       woff},
      {fixture::buildFont(tables, 0x774F4632), "test.ttf: Unsupported version of sfnt 774F4632\n",
       woff},
      {fixture::buildFont(tables, 0x774F4633), "test.ttf: Unsupported version of sfnt 774F4633\n",
       ""},
      {fixture::buildFont(tables, 0x74727565), "test.ttf: Unsupported version of sfnt 74727565\n",
       ""},
      {fixture::buildFont(tables, 0), "test.ttf: Unsupported version of sfnt 0\n", ""},
      {Bytes(text.begin(), text.end()), "test.ttf: Unsupported version of sfnt 48656C6C\n", ""},
      {Bytes{0x00, 0x01, 0x00}, "test.ttf: Unsupported version of sfnt 1FFFF\n", ""},
      {Bytes{0x00}, "test.ttf: Unsupported version of sfnt FFFFFFFF\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // Level 10 turns on the progress lines in the other tests. The same console text at both
    // levels shows that no table reader has started.
    for (const std::int16_t infoLevel : {std::int16_t{0}, std::int16_t{10}}) {
      support::Settings settings;
      settings.infoLevel = infoLevel;
      const support::Conversion conversion = support::convert(c.font, settings);
      EXPECT_EQ(conversion.result, -1);
      EXPECT_EQ(conversion.console, c.message + c.hint);
      EXPECT_EQ(conversion.pl, "(COMMENT TrueType: FileName: test.ttf)\n");
    }
    // The encoding road reads OTTO fonts and collections; every other refusal gives the same
    // lines there.
    if (c.hint == otto || c.hint == collection) continue;
    support::Settings settings;
    // The settings hold a pointer, so the encoding must outlive the conversion.
    settings.encoding = &encoding;
    const support::Conversion conversion = support::convert(c.font, settings);
    EXPECT_EQ(conversion.result, -1);
    EXPECT_EQ(conversion.console, c.message + c.hint);
  }
}

// Each case removes one table from a font that is otherwise complete. The console shows how far
// the run got: the lines of the readers before the gap, then the error, and no progress line for
// the missing table itself.
TEST(TableDispatch, MissingRequiredTableIsNamedAfterTheReadersBeforeIt) {
  struct Case {
    std::string tag;
    // Equal to the index of the table in kProgressLines. For `OS/2' it is 3, as name, head and
    // hhea have been read by then.
    std::size_t readersBefore;
  };
  const std::vector<Case> cases = {
      {"name", 0}, {"head", 1}, {"hhea", 2}, {"OS/2", 3}, {"post", 4},
      {"cmap", 5}, {"hmtx", 6}, {"loca", 7}, {"glyf", 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    const Bytes font = fixture::buildFont(fixture::without(sampleFont().tables(), c.tag));
    support::Settings settings;
    settings.infoLevel = 10;
    const support::Conversion conversion = support::convert(font, settings);
    EXPECT_EQ(conversion.result, -1);
    EXPECT_EQ(conversion.console, firstProgressLines(c.readersBefore) + "test.ttf: Entry of `" +
                                      c.tag + "' is required but not found.\n");
    // What the readers before it wrote stays; nothing of the PL header is written.
    EXPECT_EQ(contains(conversion.pl, "(FAMILY Test Sans)\n"), c.readersBefore > 0);
    // The head reader has index 1, so its comment is present once more than one reader has run.
    // With head itself missing the count is 1: the family line is there and this one is not. The
    // limit of 5 for cmap below follows the same rule.
    EXPECT_EQ(contains(conversion.pl, "(COMMENT TrueType: head: unitsPerEm: 2048)\n"),
              c.readersBefore > 1);
    EXPECT_EQ(contains(conversion.pl, "(COMMENT TrueType: cmap: Format: 0 version: 0)\n"),
              c.readersBefore > 5);
    EXPECT_FALSE(contains(conversion.pl, "(CHECKSUM"));
  }
}

// A directory without entries gets no message of its own. The run stops at name, the first table
// it asks for.
TEST(TableDispatch, EmptyDirectoryFailsWithNameMissing) {
  const support::Conversion conversion = support::convert(fixture::buildFont({}));
  EXPECT_EQ(conversion.result, -1);
  EXPECT_EQ(conversion.console, "test.ttf: Entry of `name' is required but not found.\n");
  EXPECT_EQ(conversion.pl, "(COMMENT TrueType: FileName: test.ttf)\n");
}

TEST(TableDispatch, TablesAreReadInTheFixedOrderWhateverTheDirectoryOrder) {
  const std::vector<Table> base = sampleFont().tables();
  std::vector<Table> reversed(base.rbegin(), base.rend());
  std::vector<Table> rotated = base;
  // Starts the directory with the fifth table and moves the first four to the end, so the order is
  // neither sorted nor simply reversed. The font must have at least four tables for this.
  std::rotate(rotated.begin(), rotated.begin() + 4, rotated.end());
  std::vector<Table> readingOrder;
  // Picks the tables by tag in reading order. A new required table must be added here too, or this
  // font would lack it and the conversion would fail.
  for (const std::string tag :
       {"name", "head", "hhea", "OS/2", "post", "cmap", "hmtx", "loca", "glyf"}) {
    for (const Table& t : base) {
      if (t.tag == tag) readingOrder.push_back(t);
    }
  }
  const std::string allProgress = firstProgressLines(9);
  support::Settings settings;
  settings.infoLevel = 10;
  // The other orders are measured against this run, so it has to succeed before the comparison
  // means anything.
  const support::Conversion reference = support::convert(fixture::buildFont(base), settings);
  ASSERT_EQ(reference.result, 0);
  EXPECT_EQ(reference.console, allProgress);
  for (const std::vector<Table>& order : {reversed, rotated, readingOrder}) {
    SCOPED_TRACE(order.front().tag);
    const support::Conversion conversion = support::convert(fixture::buildFont(order), settings);
    EXPECT_EQ(conversion.result, 0);
    // No kern table: no progress line and no message for it.
    EXPECT_EQ(conversion.console, allProgress);
    EXPECT_EQ(conversion.pl, reference.pl);
  }
}

// Two head tables with different contents show which entry is used. When the first is bad and the
// second good, the conversion succeeds, so the version of the losing entry does no harm. When the
// second is bad, the conversion fails and does not fall back on the good first one.
TEST(TableDispatch, LaterDuplicateDirectoryEntryWins) {
  struct Case {
    std::string name;
    fixture::HeadValues first;
    fixture::HeadValues second;
    int result;
    std::string console;
    std::string unitsPerEmLine;
    // A line that would appear if the losing entry had been read, or if output had been written
    // before the refusal.
    std::string absentLine;
  };
  fixture::HeadValues em1000;
  em1000.unitsPerEm = 1000;
  fixture::HeadValues em2048;
  fixture::HeadValues badVersion;
  badVersion.version = 0x00020000;
  // Two progress lines, because the line for head is printed before its version is checked. The
  // message ends without a newline, and the comparison is exact.
  const std::string refused = firstProgressLines(2) + "test.ttf: Unsupported `head' version 20000.";
  const std::vector<Case> cases = {
      {"both good", em1000, em2048, 0, firstProgressLines(9),
       "(COMMENT TrueType: head: unitsPerEm: 2048)\n",
       "(COMMENT TrueType: head: unitsPerEm: 1000)\n"},
      {"both good, other order", em2048, em1000, 0, firstProgressLines(9),
       "(COMMENT TrueType: head: unitsPerEm: 1000)\n",
       "(COMMENT TrueType: head: unitsPerEm: 2048)\n"},
      {"bad then good", badVersion, em2048, 0, firstProgressLines(9),
       "(COMMENT TrueType: head: unitsPerEm: 2048)\n", ""},
      {"good then bad", em2048, badVersion, -1, refused, "",
       "(COMMENT TrueType: head: unitsPerEm: 2048)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Table> tables = fixture::without(sampleFont().tables(), "head");
    // One head goes before all other tables and one after them, so first and second in a case mean
    // their order in the directory, with the other entries in between.
    tables.insert(tables.begin(), {"head", fixture::headTable(c.first)});
    tables.push_back({"head", fixture::headTable(c.second)});
    support::Settings settings;
    settings.infoLevel = 10;
    const support::Conversion conversion = support::convert(fixture::buildFont(tables), settings);
    EXPECT_EQ(conversion.result, c.result);
    EXPECT_EQ(conversion.console, c.console);
    if (!c.unitsPerEmLine.empty()) {
      EXPECT_TRUE(contains(conversion.pl, c.unitsPerEmLine));
    }
    // Without this test an empty absentLine would count as found and the check would fail.
    if (!c.absentLine.empty()) {
      EXPECT_FALSE(contains(conversion.pl, c.absentLine));
    }
  }
}

TEST(TableDispatch, UnknownAndWrongCaseTagsAreIgnored) {
  const std::vector<Table> base = sampleFont().tables();
  support::Settings settings;
  settings.infoLevel = 10;
  const support::Conversion reference = support::convert(fixture::buildFont(base), settings);
  ASSERT_EQ(reference.result, 0);

  const Bytes garbage(64, 0xFF);
  std::vector<Table> extra = base;
  // Each insertion goes to the front, so the extra entries stand before the real tables, last tag
  // first. They also push the real tables to other offsets, and the output must still be the same
  // as the reference.
  for (const std::string tag : {"NAME", "Head", "glyF", "Kern", "zzzz", "GSUB"}) {
    extra.insert(extra.begin(), {tag, garbage});
  }
  const support::Conversion withExtra = support::convert(fixture::buildFont(extra), settings);
  EXPECT_EQ(withExtra.result, 0);
  EXPECT_EQ(withExtra.console, reference.console);
  EXPECT_EQ(withExtra.pl, reference.pl);

  // A required table under a tag of other letter case does not count.
  std::vector<Table> renamed = base;
  // Only the tag changes and the table's contents stay good, so the failure comes from the letter
  // case alone. Name and head are read first, hence two progress lines.
  for (Table& t : renamed) {
    if (t.tag == "hhea") t.tag = "HHEA";
  }
  const support::Conversion missing = support::convert(fixture::buildFont(renamed), settings);
  EXPECT_EQ(missing.result, -1);
  EXPECT_EQ(missing.console,
            firstProgressLines(2) + "test.ttf: Entry of `hhea' is required but not found.\n");
}

TEST(TableDispatch, ChecksumsAndLengthsAreNotLookedAt) {
  const std::vector<Table> tables = sampleFont().tables();
  const Bytes font = fixture::buildFont(tables);
  Bytes damaged = font;
  // The directory begins after a 12-byte header and has 16 bytes for each table: tag, checksum,
  // offset and length, four bytes each. For i = 1 the entry starts at 28, its checksum at 32 and
  // its length at 40. The offset at bytes 8 to 11 stays as it was, or the tables could not be
  // found. The new length, 0x01010101, is over 16 million bytes, far more than this font holds.
  for (std::size_t i = 0; i < tables.size(); ++i) {
    const std::size_t entry = 12 + 16 * i;
    for (std::size_t b = 4; b < 8; ++b) damaged[entry + b] = 0xA5;    // checkSum
    for (std::size_t b = 12; b < 16; ++b) damaged[entry + b] = 0x01;  // length
  }
  support::Settings settings;
  settings.infoLevel = 10;
  const support::Conversion reference = support::convert(font, settings);
  const support::Conversion conversion = support::convert(damaged, settings);
  ASSERT_EQ(reference.result, 0);
  EXPECT_EQ(conversion.result, 0);
  EXPECT_EQ(conversion.console, reference.console);
  EXPECT_EQ(conversion.pl, reference.pl);
}

// A directory offset past the end of the file: every value the reader gets is all ones.
TEST(TableDispatch, OffsetsPastTheEndOfTheFileReadAllOnes) {
  struct Case {
    std::string tag;
    int result;
    std::string consoleEnd;  // what follows the progress line of the table (the last one)
    std::string plLine;      // a line the PL file must hold
  };
  // The outcome depends on what a reader makes of all ones. Head, hhea and cmap check a version
  // and refuse it, while the others carry on. In hmtx both glyphs get too large an advance, hence
  // 2 values in the warning. With loca the width of `A' stays but its height and depth are gone.
  // With glyf the bounds read as -1: a yMax below zero gives no height, and a yMin of -1 gives the
  // depth 1 / 2048 = 0.0004883.
  const std::vector<Case> cases = {
      {"name", 0, "", "(COMMENT TrueType: name: numberRecords: 65535)\n"},
      {"head", -1, "test.ttf: Unsupported `head' version FFFFFFFF.", ""},
      {"hhea", -1, "test.ttf: Unsupported `hhea' version FFFFFFFF.", ""},
      {"OS/2", 0, "", "(FACE F BIE)\n"},
      {"post", 0, "", "(COMMENT TrueType: post: Format: 0xFFFFFFFF)\n"},
      {"cmap", -1, "test.ttf: Unsupported `cmap' version FFFF.", ""},
      // An advance of 0xFFFF is 32 em: written as the most a TFM file holds, with the warning.
      {"hmtx", 0,
       "test.ttf: 2 value(s) lie beyond what a TFM file holds (16 times the design size); each is "
       "written as the nearest value it holds.\n",
       "(CHARACTER C A (CHARWD R 15.9999990) (CHARHT R 0.6879883) )\n"},
      {"loca", 0, "", "(CHARACTER C A (CHARWD R 0.6669922) )\n"},
      {"glyf", 0, "", "(CHARACTER C A (CHARWD R 0.6669922) (CHARDP R 0.0004883) )\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    std::vector<Table> tables = sampleFont().tables();
    for (Table& t : tables) {
      // About 15.7 million bytes, well beyond the end of this small font. Just one table is moved
      // in each case, and the others are read normally.
      if (t.tag == c.tag) t.offset = 0x00F00000;
    }
    support::Settings settings;
    settings.infoLevel = 10;
    const support::Conversion conversion = support::convert(fixture::buildFont(tables), settings);
    EXPECT_EQ(conversion.result, c.result);
    // Finds the table's place in the reading order through its progress line. Every tag in the
    // cases has one; otherwise the index would be 9 and a failing case would make
    // firstProgressLines throw.
    const std::size_t index =
        static_cast<std::size_t>(std::find(kProgressLines.begin(), kProgressLines.end(),
                                           "Reading the `" + c.tag + "' table.\n") -
                                 kProgressLines.begin());
    // A failing reader has already printed its own line, hence index + 1: for hhea, index 2, three
    // lines come before the error. A missing table, by contrast, prints no line of its own.
    EXPECT_EQ(
        conversion.console,
        (c.result == 0 ? firstProgressLines(9) : firstProgressLines(index + 1)) + c.consoleEnd);
    if (!c.plLine.empty()) {
      EXPECT_TRUE(contains(conversion.pl, c.plLine)) << conversion.pl;
    }
  }
}

}  // namespace
