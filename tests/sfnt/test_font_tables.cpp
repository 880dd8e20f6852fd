// The font-wide tables: name, head, hhea, OS/2 and post.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/font_job.h"
#include "base/settings.h"
#include "sfnt/readers.h"
#include "support.h"

namespace {

using namespace std::string_literals;
using fixture::Bytes;
using fixture::FontRecipe;
using fixture::NameRecord;
using fixture::Table;
using Lines = std::vector<std::string>;

using support::readAll;

// A conversion of the bytes as the font of the given name.
support::Conversion convertNamed(const Bytes& font, const char* baseName) {
  support::Settings settings;
  // The name comes back as the FileName comment on the first line of the PL text; tests that leave
  // fontName alone see test.ttf there.
  settings.fontName = baseName;
  return support::convert(font, settings);
}

// The lines the name reader wrote: those after the file-name comment that carry its tag or
// are the FAMILY line.
Lines nameSection(const std::string& pl) {
  const Lines all = support::lines(pl);
  Lines section;
  for (std::size_t i = 1; i < all.size(); ++i) {
    // rfind with position 0 can match only at the start of the string, so each test asks whether
    // the line begins with that text. The walk stops at the first line that begins with neither,
    // so a stray line inside the section cuts it short and makes the comparison fail.
    if (all[i].rfind("(COMMENT TrueType: name: ", 0) != 0 && all[i].rfind("(FAMILY ", 0) != 0) {
      break;
    }
    section.push_back(all[i]);
  }
  return section;
}

// Level 0 stands for a run without -i, level 10 for one with it. No glyph is added, since the
// callers look only at the name lines.
support::Conversion convertWithNames(const std::vector<NameRecord>& records,
                                     std::int16_t infoLevel) {
  FontRecipe fontRecipe;
  fontRecipe.names = records;
  support::Settings settings;
  settings.infoLevel = infoLevel;
  return support::convert(fontRecipe.build(), settings);
}

// Each constant extends the one before it in the order the tables are read, and a refusal message
// is appended to the one that ends with the refusing table. Such objects are initialised from top
// to bottom, so they must stay in this order.
const std::string kProgressToHead = "Reading the `name' table.\nReading the `head' table.\n";
const std::string kProgressToHhea = kProgressToHead + "Reading the `hhea' table.\n";
const std::string kAllProgress = kProgressToHhea +
                                 "Reading the `OS/2' table.\n"
                                 "Reading the `post' table.\n"
                                 "Reading the `cmap' table.\n"
                                 "Reading the `hmtx' table.\n"
                                 "Reading the `loca' table.\n"
                                 "Reading the `glyf' table.\n";

// The added newline ties the text to the end of a line, but nothing ties it to the start. Leading
// blanks count only when the caller puts them in the text, as the SLANT lines do.
bool hasLine(const std::string& pl, const std::string& line) {
  return pl.find(line + "\n") != std::string::npos;
}

// --- name ---------------------------------------------------------------------------------------

TEST(NameTable, RecordsGiveCommentsAndOneFamilyLineByLevel) {
  struct Case {
    std::string name;
    // The fourth value of a record, where given, is the length the record states instead of the
    // text's own.
    std::vector<NameRecord> records;
    Lines plain;  // without -i
    // An empty list means that the run with -i is left out. It can't be a real expectation, since
    // level 10 writes the numberRecords line even for count 0.
    Lines info;   // with -i
  };
  // At level 0 only nameIDs 0 and 1 give lines; level 10 adds the count and nameIDs 2 to 5 and 7.
  // In comments a closing parenthesis pairs with the nearest open one, so in ((x) the first is
  // left over and becomes a bracket. A family name is cut at 19 bytes: the 21 bytes of
  // (A)(B)(C)(D)(E)(F)(G) lose the last two. Texts with zero bytes need the s suffix, as a plain
  // literal would end at the first zero.
  const std::vector<Case> cases = {
      {"count 0", {}, {}, {"(COMMENT TrueType: name: numberRecords: 0)"}},
      {"length 0",
       {{0, "Hidden", 1, 0}, {1, "Family", 1, 0}},
       {},
       {"(COMMENT TrueType: name: numberRecords: 2)"}},
      {"text starting with a zero byte (UTF-16)",
       {{0, "\0C\0o\0p\0y"s, 3}, {1, "\0S\0a\0n\0s"s, 3}, {4, "\0F"s, 3}},
       {},
       {"(COMMENT TrueType: name: numberRecords: 3)"}},
      {"two family records",
       {{1, "First Family"}, {1, "Second Family"}},
       {"(FAMILY First Family)"},
       {"(COMMENT TrueType: name: numberRecords: 2)", "(FAMILY First Family)"}},
      {"family after one with no text",
       {{1, "\0X"s}, {1, "Real"}, {1, "Later"}},
       {"(FAMILY Real)"},
       {"(COMMENT TrueType: name: numberRecords: 3)", "(FAMILY Real)"}},
      {"nameID 6 and 8 and above",
       {{6, "PSName"}, {8, "Maker"}, {9, "Designer"}, {14, "License URL"}, {255, "x"}},
       {},
       {"(COMMENT TrueType: name: numberRecords: 5)"}},
      {"every nameID in record order",
       {{0, "Copyright A"},
        {1, "Fam"},
        {2, "Regular"},
        {3, "UID"},
        {4, "Full Name"},
        {5, "Version 1.0"},
        {6, "PS-Name"},
        {7, "TM"},
        {0, "Copyright B"}},
       {"(COMMENT TrueType: name: Copyright: Copyright A)", "(FAMILY Fam)",
        "(COMMENT TrueType: name: Copyright: Copyright B)"},
       {"(COMMENT TrueType: name: numberRecords: 9)",
        "(COMMENT TrueType: name: Copyright: Copyright A)", "(FAMILY Fam)",
        "(COMMENT TrueType: name: SubFamily: Regular)", "(COMMENT TrueType: name: UniqueID: UID)",
        "(COMMENT TrueType: name: FullName: Full Name)",
        "(COMMENT TrueType: name: Version: Version 1.0)", "(COMMENT TrueType: name: Trademark: TM)",
        "(COMMENT TrueType: name: Copyright: Copyright B)"}},
      {"text ends at its first zero byte",
       {{0, "Abc\0def"s}, {1, "Fam\0ily"s}},
       {"(COMMENT TrueType: name: Copyright: Abc)", "(FAMILY Fam)"},
       {"(COMMENT TrueType: name: numberRecords: 2)", "(COMMENT TrueType: name: Copyright: Abc)",
        "(FAMILY Fam)"}},
      {"control characters and bytes above 127 stay in comments, become ? in the family",
       {{0, "\x01\xA9 2003\x7F\xFF"}, {1, "Caf\xE9\t \x1F\x7F~ !\x80"}},
       {"(COMMENT TrueType: name: Copyright: \x01\xA9 2003\x7F\xFF)", "(FAMILY Caf?? ??~ !?)"},
       {"(COMMENT TrueType: name: numberRecords: 2)",
        "(COMMENT TrueType: name: Copyright: \x01\xA9 2003\x7F\xFF)", "(FAMILY Caf?? ??~ !?)"}},
      {"unpaired parentheses in comments become brackets",
       {{0, "(c) 2003 (unpaired"}, {2, "a) b"}, {4, "((x)"}, {5, "x))("}, {7, "a(b)c)d(e"}},
       {"(COMMENT TrueType: name: Copyright: (c) 2003 [unpaired)"},
       {"(COMMENT TrueType: name: numberRecords: 5)",
        "(COMMENT TrueType: name: Copyright: (c) 2003 [unpaired)",
        "(COMMENT TrueType: name: SubFamily: a] b)", "(COMMENT TrueType: name: FullName: [(x))",
        "(COMMENT TrueType: name: Version: x]][)",
        "(COMMENT TrueType: name: Trademark: a(b)c]d[e)"}},
      {"family: every parenthesis replaced", {{1, "Sans (Bold)"}}, {"(FAMILY Sans [Bold])"}, {}},
      {"family: cut to 19 bytes",
       {{1, "Very Long Family Name Here"}},
       {"(FAMILY Very Long Family Na)"},
       {}},
      {"family: 19 bytes stay whole",
       {{1, "Nineteen Bytes Long"}},
       {"(FAMILY Nineteen Bytes Long)"},
       {}},
      {"family: replaced and cut",
       {{1, "(A)(B)(C)(D)(E)(F)(G)"}},
       {"(FAMILY [A][B][C][D][E][F][)"},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const support::Conversion plain = convertWithNames(c.records, 0);
    ASSERT_EQ(plain.result, 0) << plain.console;
    EXPECT_EQ(nameSection(plain.pl), c.plain);
    if (c.info.empty()) continue;
    const support::Conversion info = convertWithNames(c.records, 10);
    ASSERT_EQ(info.result, 0) << info.console;
    EXPECT_EQ(nameSection(info.pl), c.info);
  }
}

TEST(NameTable, TextIsCutAt8191Bytes) {
  // 8190 and 8191 stay whole, 8192 loses one byte and 9000 loses 809.
  for (const std::size_t length : {8190u, 8191u, 8192u, 9000u}) {
    SCOPED_TRACE(length);
    std::string text;
    // Neighbouring bytes differ, so a byte out of place shows, which one repeated letter would
    // hide.
    for (std::size_t i = 0; i < length; ++i) text.push_back(static_cast<char>('a' + i % 26));
    const support::Conversion c = convertWithNames({{0, text}, {2, "After"}}, 10);
    ASSERT_EQ(c.result, 0);
    const Lines expected = {"(COMMENT TrueType: name: numberRecords: 2)",
                            "(COMMENT TrueType: name: Copyright: " +
                                text.substr(0, std::min<std::size_t>(length, 8191)) + ")",
                            "(COMMENT TrueType: name: SubFamily: After)"};
    EXPECT_EQ(nameSection(c.pl), expected);
  }
}

TEST(NameTable, TextPastTheEndOfTheFileHoldsOnlyTheBytesRead) {
  FontRecipe fontRecipe;
  // The second record states 20 bytes, but only the 3 of xyz are left in the file. The earlier
  // text is 20 bytes long, so if its bytes were taken for this one's, A's would show behind xyz.
  fontRecipe.names = {{0, std::string(20, 'A')}, {0, "xyz", 1, 20}};
  // The name table last and the file cut right after its last byte.
  std::vector<Table> tables = fixture::without(fontRecipe.tables(), "name");
  const Bytes name = fixture::nameTable(fontRecipe.names);
  tables.push_back({"name", name});
  Bytes font = fixture::buildFont(tables);
  // buildFont pads a table to a multiple of 4. This one has 6 + 2 * 12 + 23 = 53 bytes, and 53 % 4
  // is 1, so 3 bytes go. The outer % 4 gives 0 instead of 4 when the size is already a multiple.
  font.resize(font.size() - (4 - name.size() % 4) % 4);
  // Zero padding left behind would end the text at xyz as well, and the test would pass without
  // reaching the end of the file. This check rules that out.
  ASSERT_EQ(std::string(font.end() - 3, font.end()), "xyz");
  support::Settings settings;
  const support::Conversion c = support::convert(font, settings);
  ASSERT_EQ(c.result, 0);
  EXPECT_EQ(nameSection(c.pl), (Lines{"(COMMENT TrueType: name: Copyright: AAAAAAAAAAAAAAAAAAAA)",
                                      "(COMMENT TrueType: name: Copyright: xyz)"}));
}

// The table offset plus stringOffset plus the record's offset is a 32-bit sum that wraps.
TEST(NameTable, TextPositionIsAWrappingThirtyTwoBitSum) {
  // The header takes 6 bytes and the one record 12, so the text begins at byte 18 of the file. The
  // sum is 0xFFFFFF00 + 0x0112 + 0 = 0x100000012, whose low 32 bits are 0x12, or 18. In a wider
  // type it would point far past the end of the file and the text would not be found.
  fixture::Writer table;
  table.u16(0).u16(1).u16(0x0100 + 18);             // stringOffset
  table.u16(1).u16(0).u16(0).u16(0).u16(5).u16(0);  // nameID 0, length 5, offset 0
  table.text("Wraps");
  support::InputFile input(table.bytes);
  std::FILE* output = std::tmpfile();
  const orvale::Settings settings;
  // The reader is called without the rest of the conversion, so the job is filled in by hand and
  // the output has no FileName comment in front. The job holds only a pointer to the settings,
  // which must outlive it.
  orvale::FontJob job{};
  job.settings = &settings;
  job.input = input.input();
  job.output = output;
  job.currentTag = orvale::makeTag("name");
  orvale::ScratchBuffer scratch;
  // The offset serves to place the texts. The header and the record are read from where the input
  // stands, the start of the file; a seek to 0xFFFFFF00 would miss them.
  EXPECT_EQ(orvale::readNameTable(0xFFFFFF00, job, scratch), 0);
  EXPECT_EQ(readAll(output), "(COMMENT TrueType: name: Copyright: Wraps)\n");
  // tmpfile deletes its file on closing. The checks above are EXPECTs, so a failure there still
  // gets here.
  std::fclose(output);
}

TEST(NameTable, FileNameCommentBalancesParentheses) {
  struct Case {
    const char* baseName;
    std::string comment;
  };
  // In )(x).ttf( the first and the last parenthesis have no partner and become brackets, while the
  // pair around x stays.
  const std::vector<Case> cases = {
      {"roman.ttf", "(COMMENT TrueType: FileName: roman.ttf)\n"},
      {"a(b).ttf", "(COMMENT TrueType: FileName: a(b).ttf)\n"},
      {"a(b.ttf", "(COMMENT TrueType: FileName: a[b.ttf)\n"},
      {"a)b.ttf", "(COMMENT TrueType: FileName: a]b.ttf)\n"},
      {")(x).ttf(", "(COMMENT TrueType: FileName: ](x).ttf[)\n"},
  };
  FontRecipe fontRecipe;
  fontRecipe.names = {};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.baseName);
    const support::Conversion conversion = convertNamed(fontRecipe.build(), c.baseName);
    EXPECT_EQ(conversion.result, 0) << conversion.console;
    EXPECT_EQ(conversion.pl.substr(0, c.comment.size()), c.comment);
    // A file that is no font holds the comment alone.
    const support::Conversion refused = convertNamed(Bytes{'x', 'y', 'z', 'w'}, c.baseName);
    // Here the whole PL text is compared, not just its start: the comment is written even though
    // the input is then refused.
    EXPECT_EQ(refused.pl, c.comment);
  }
}

// --- head ---------------------------------------------------------------------------------------

TEST(HeadTable, VersionMagicNumberAndUnitsPerEm) {
  struct Case {
    std::string name;
    fixture::HeadValues head;
    int result;
    // Compared as a whole, progress lines included, so it also tells at which table reading
    // stopped. A final newline, or its absence, counts too.
    std::string console;
    std::string unitsPerEmLine;  // with -i; empty: no such line
  };
  auto head = [](std::uint32_t version, std::uint32_t magic, std::uint16_t unitsPerEm) {
    fixture::HeadValues values;
    values.version = version;
    values.magicNumber = magic;
    values.unitsPerEm = unitsPerEm;
    return values;
  };
  const std::uint32_t magic = 0x5F0F3CF5;
  // Versions up to 1.0 pass, zero included. The comparison is unsigned: as a signed number
  // 0x80000000 would be negative and pass as below 1.0. Where two fields are bad, the message
  // names the one checked first: version, then magic number, then unitsPerEm.
  const std::vector<Case> cases = {
      {"version 1.0", head(0x00010000, magic, 2048), 0, kAllProgress,
       "(COMMENT TrueType: head: unitsPerEm: 2048)"},
      {"version 0.5", head(0x00008000, magic, 2048), 0, kAllProgress,
       "(COMMENT TrueType: head: unitsPerEm: 2048)"},
      {"version 0", head(0, magic, 1000), 0, kAllProgress,
       "(COMMENT TrueType: head: unitsPerEm: 1000)"},
      // The width and height of A are 1366 and 1409 em: written as the most a TFM file holds.
      {"unitsPerEm 1", head(0x00010000, magic, 1), 0,
       kAllProgress +
           "test.ttf: 2 value(s) lie beyond what a TFM file holds (16 times the design size); "
           "each is written as the nearest value it holds.\n",
       "(COMMENT TrueType: head: unitsPerEm: 1)"},
      {"unitsPerEm 65535", head(0x00010000, magic, 65535), 0, kAllProgress,
       "(COMMENT TrueType: head: unitsPerEm: 65535)"},
      {"version 0x00010001", head(0x00010001, magic, 2048), -1,
       kProgressToHead + "test.ttf: Unsupported `head' version 10001.", ""},
      {"version 2.0", head(0x00020000, magic, 2048), -1,
       kProgressToHead + "test.ttf: Unsupported `head' version 20000.", ""},
      {"version with the top bit set", head(0x80000000, magic, 2048), -1,
       kProgressToHead + "test.ttf: Unsupported `head' version 80000000.", ""},
      {"version before magic number", head(0x00020000, 0, 0), -1,
       kProgressToHead + "test.ttf: Unsupported `head' version 20000.", ""},
      {"magic number", head(0x00010000, 0xDEADBEEF, 2048), -1,
       kProgressToHead + "test.ttf: Unvalid magic number 0xdeadbeef (Must be 0x5F0F3CF5.\n", ""},
      {"magic number with leading zeros", head(0x00010000, 0x00000ABC, 2048), -1,
       kProgressToHead + "test.ttf: Unvalid magic number 0x00000abc (Must be 0x5F0F3CF5.\n", ""},
      {"magic number off by one", head(0x00010000, 0x5F0F3CF4, 2048), -1,
       kProgressToHead + "test.ttf: Unvalid magic number 0x5f0f3cf4 (Must be 0x5F0F3CF5.\n", ""},
      {"magic number before unitsPerEm", head(0x00010000, 0, 0), -1,
       kProgressToHead + "test.ttf: Unvalid magic number 0x00000000 (Must be 0x5F0F3CF5.\n", ""},
      {"unitsPerEm 0", head(0x00010000, magic, 0), -1,
       kProgressToHead + "test.ttf: Unsupported `unitsPerEm' 0.\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FontRecipe fontRecipe;
    fontRecipe.head = c.head;
    fontRecipe.addGlyph('A', 1366, 0, 1409);
    support::Settings settings;
    // At level 0 the unitsPerEm line is missing even on success, so its absence after a refusal
    // would prove nothing.
    settings.infoLevel = 10;
    const support::Conversion conversion = support::convert(fontRecipe.build(), settings);
    EXPECT_EQ(conversion.result, c.result);
    EXPECT_EQ(conversion.console, c.console);
    if (c.unitsPerEmLine.empty()) {
      // The line comes only after all three checks have passed, so a bad version or magic number
      // suppresses it even when unitsPerEm itself is fine.
      EXPECT_EQ(conversion.pl.find("unitsPerEm"), std::string::npos);
      // Nothing after the name table's lines.
      EXPECT_EQ(support::lines(conversion.pl).size(), 1 + nameSection(conversion.pl).size());
    } else {
      EXPECT_TRUE(hasLine(conversion.pl, c.unitsPerEmLine)) << conversion.pl;
    }
  }
}

// --- hhea ---------------------------------------------------------------------------------------

TEST(HheaTable, VersionMetricDataFormatAndNumberOfHMetrics) {
  struct Case {
    std::string name;
    std::uint32_t version;
    std::uint16_t metricDataFormat;
    std::uint16_t numberOfHMetrics;
    int result;
    std::string console;
    std::string line;  // with -i; empty: no numberOfHMetrics line
  };
  // Unlike head, hhea must be exactly version 1.0: 0.5 and 0 pass there and are refused here.
  // Version and metricDataFormat are printed in hexadecimal without leading zeros, so 0x00008000
  // shows as 8000. A count of 65535, far above the number of glyphs, is accepted, while 0 is
  // refused.
  const std::vector<Case> cases = {
      {"version 1.0", 0x00010000, 0, 2, 0, kAllProgress,
       "(COMMENT TrueType: hhea: numberOfHMetrics: 2)"},
      {"many long entries", 0x00010000, 0, 65535, 0, kAllProgress,
       "(COMMENT TrueType: hhea: numberOfHMetrics: 65535)"},
      {"version 0.5", 0x00008000, 0, 2, -1,
       kProgressToHhea + "test.ttf: Unsupported `hhea' version 8000.", ""},
      {"version 0x00010001", 0x00010001, 0, 2, -1,
       kProgressToHhea + "test.ttf: Unsupported `hhea' version 10001.", ""},
      {"version 2.0", 0x00020000, 0, 2, -1,
       kProgressToHhea + "test.ttf: Unsupported `hhea' version 20000.", ""},
      {"version 0", 0, 0, 2, -1, kProgressToHhea + "test.ttf: Unsupported `hhea' version 0.", ""},
      {"metricDataFormat 1", 0x00010000, 1, 2, -1,
       kProgressToHhea + "test.ttf: Unsupported `metricDataFormat' 1.", ""},
      {"metricDataFormat 0xFFFF", 0x00010000, 0xFFFF, 2, -1,
       kProgressToHhea + "test.ttf: Unsupported `metricDataFormat' FFFF.", ""},
      {"numberOfHMetrics 0", 0x00010000, 0, 0, -1,
       kProgressToHhea + "test.ttf: Unsupported `numberOfHMetrics' 0.\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FontRecipe fontRecipe;
    fontRecipe.hhea.version = c.version;
    fontRecipe.hhea.metricDataFormat = c.metricDataFormat;
    fontRecipe.numberOfHMetrics = c.numberOfHMetrics;
    fontRecipe.addGlyph('A', 1366, 0, 1409);
    support::Settings settings;
    settings.infoLevel = 10;
    const support::Conversion conversion = support::convert(fontRecipe.build(), settings);
    EXPECT_EQ(conversion.result, c.result);
    EXPECT_EQ(conversion.console, c.console);
    if (c.line.empty()) {
      // Together these checks place the refusal: head has been reported, the count of hhea has
      // not, and post was not reached.
      EXPECT_EQ(conversion.pl.find("numberOfHMetrics"), std::string::npos);
      EXPECT_TRUE(hasLine(conversion.pl, "(COMMENT TrueType: head: unitsPerEm: 2048)"));
      EXPECT_EQ(conversion.pl.find("(COMMENT TrueType: post:"), std::string::npos);
    } else {
      EXPECT_TRUE(hasLine(conversion.pl, c.line)) << conversion.pl;
    }
  }
}

// --- OS/2 ---------------------------------------------------------------------------------------

// A short OS/2 table is walked as the full 78-byte layout: what lies beyond it is read.
TEST(Os2Table, ShortTableReadsWhatFollowsInTheFile) {
  struct Case {
    std::string name;
    std::size_t os2Length;
    std::uint32_t postFormat;
    bool os2Last;
    std::string face;
  };
  const std::vector<Case> cases = {
      {"whole table", 78, 0x00030000, false, "(FACE F BRR)"},
      {"fsSelection from the post table's format", 60, 0x00000001, false, "(FACE F BIR)"},
      {"fsSelection zero from the post table's format", 60, 0x00030000, false, "(FACE F BRR)"},
      {"fsSelection past the end of the file", 8, 0x00030000, true, "(FACE F BIR)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FontRecipe fontRecipe;
    // Weight 700 gives the B and width 5 the last R of the face, so only the middle letter, which
    // fsSelection decides, varies between the cases.
    fontRecipe.os2.usWeightClass = 700;
    fontRecipe.os2.usWidthClass = 5;
    fontRecipe.post.format = c.postFormat;
    fontRecipe.addGlyph('A', 1366, 0, 1409);
    Bytes os2 = fixture::os2Table(fontRecipe.os2);
    os2.resize(c.os2Length);
    // Both tables are taken out and put back at the end, so that nothing stands between them. The
    // 60-byte cases depend on post following directly.
    std::vector<Table> tables =
        fixture::without(fixture::without(fontRecipe.tables(), "OS/2"), "post");
    if (c.os2Last) {
      tables.push_back({"post", fixture::postTable(fontRecipe.post)});
      tables.push_back({"OS/2", os2});
    } else {
      tables.push_back({"OS/2", os2});
      tables.push_back({"post", fixture::postTable(fontRecipe.post)});
    }
    const support::Conversion conversion = support::convert(fixture::buildFont(tables));
    EXPECT_EQ(conversion.result, 0);
    EXPECT_EQ(conversion.console, kAllProgress);
    EXPECT_TRUE(hasLine(conversion.pl, c.face)) << conversion.pl;
  }
}

// --- post ---------------------------------------------------------------------------------------

TEST(PostTable, ItalicAngleIsKeptOnlyForItalicMacStyle) {
  struct Case {
    std::uint16_t macStyle;
    // The two parts form one signed 16.16 number. The fraction is added even to a negative integer
    // part, so -13 and 0x8000 make -12.5, not -13.5.
    std::int16_t angleInteger;
    std::uint16_t angleFraction;
    std::string comment;
    std::string slant;
  };
  // Bit 1 of macStyle (0x0002) means italic; 0xFFFD sets every other bit and still loses the
  // angle. The slant is the negated tangent of the angle: -12 degrees gives 0.2125566 and -12.5
  // gives 0.2216947. An angle of 0 prints as -0.0000000, because negating a floating-point zero
  // gives minus zero.
  const std::vector<Case> cases = {
      {0x0002, -12, 0, "(COMMENT TrueType: post: italicAngle: 0xFFF4.0000)",
       "  (SLANT R 0.2125566) (SPACE R 0.333334)"},
      {0x0000, -12, 0, "(COMMENT TrueType: post: italicAngle: 0x0000.0000)",
       "  (SLANT R -0.0000000) (SPACE R 0.333334)"},
      {0x0003, -13, 0x8000, "(COMMENT TrueType: post: italicAngle: 0xFFF3.8000)",
       "  (SLANT R 0.2216947) (SPACE R 0.333334)"},
      {0x0001, -12, 0, "(COMMENT TrueType: post: italicAngle: 0x0000.0000)",
       "  (SLANT R -0.0000000) (SPACE R 0.333334)"},
      {0xFFFD, -13, 0x8000, "(COMMENT TrueType: post: italicAngle: 0x0000.0000)",
       "  (SLANT R -0.0000000) (SPACE R 0.333334)"},
      {0x0002, 0, 0, "(COMMENT TrueType: post: italicAngle: 0x0000.0000)",
       "  (SLANT R -0.0000000) (SPACE R 0.333334)"},
  };
  for (const Case& c : cases) {
    // Several cases expect the same comment, so macStyle is added to tell them apart.
    SCOPED_TRACE(c.comment + " macStyle " + std::to_string(c.macStyle));
    FontRecipe fontRecipe;
    fontRecipe.head.macStyle = c.macStyle;
    fontRecipe.post.angleInteger = c.angleInteger;
    fontRecipe.post.angleFraction = c.angleFraction;
    support::Settings settings;
    settings.infoLevel = 10;
    const support::Conversion conversion = support::convert(fontRecipe.build(), settings);
    ASSERT_EQ(conversion.result, 0);
    EXPECT_TRUE(hasLine(conversion.pl, c.comment)) << conversion.pl;
    EXPECT_TRUE(hasLine(conversion.pl, c.slant)) << conversion.pl;
  }
}

TEST(PostTable, NineCommentsInOrderWithSignedUnderlineValues) {
  struct Case {
    fixture::PostValues post;
    Lines comments;
  };
  fixture::PostValues first;
  first.format = 0x00020000;
  first.angleInteger = -12;
  first.underlinePosition = -100;
  first.underlineThickness = 50;
  first.isFixedPitch = 1;
  first.minMemType42 = 0;
  // The largest 32-bit value, which a signed conversion would print as -1.
  first.maxMemType42 = 0xFFFFFFFF;
  first.minMemType1 = 65536;
  first.maxMemType1 = 123456;
  fixture::PostValues second;
  second.format = 0x00000001;
  second.angleInteger = -13;
  second.angleFraction = 0x8000;
  // The two underline values are signed: read as unsigned they would print as 32768 and 65535.
  // isFixedPitch below is the opposite case, where signed printing would turn 2147483648 negative.
  second.underlinePosition = -32768;
  second.underlineThickness = -1;
  second.isFixedPitch = 0x80000000;
  // Four different numbers, so that two memory fields swapped in reading or writing show up.
  second.minMemType42 = 7;
  second.maxMemType42 = 8;
  second.minMemType1 = 9;
  second.maxMemType1 = 10;
  const std::vector<Case> cases = {
      {first,
       {"(COMMENT TrueType: post: Format: 0x00020000)",
        "(COMMENT TrueType: post: italicAngle: 0xFFF4.0000)",
        "(COMMENT TrueType: post: underlinePosition: -100)",
        "(COMMENT TrueType: post: underlineThickness: 50)",
        "(COMMENT TrueType: post: isFixedPitch: 1)", "(COMMENT TrueType: post: minMemType42: 0)",
        "(COMMENT TrueType: post: maxMemType42: 4294967295)",
        "(COMMENT TrueType: post: minMemType1: 65536)",
        "(COMMENT TrueType: post: maxMemType1: 123456)"}},
      {second,
       {"(COMMENT TrueType: post: Format: 0x00000001)",
        "(COMMENT TrueType: post: italicAngle: 0xFFF3.8000)",
        "(COMMENT TrueType: post: underlinePosition: -32768)",
        "(COMMENT TrueType: post: underlineThickness: -1)",
        "(COMMENT TrueType: post: isFixedPitch: 2147483648)",
        "(COMMENT TrueType: post: minMemType42: 7)", "(COMMENT TrueType: post: maxMemType42: 8)",
        "(COMMENT TrueType: post: minMemType1: 9)", "(COMMENT TrueType: post: maxMemType1: 10)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.comments.front());
    FontRecipe fontRecipe;
    // Without the italic bit the angle would be reported as 0x0000.0000 and the second of the nine
    // comments would not match.
    fontRecipe.head.macStyle = 0x0002;
    fontRecipe.post = c.post;
    fontRecipe.addGlyph('A', 1366, 0, 1409);
    for (const std::int16_t infoLevel : {std::int16_t{0}, std::int16_t{10}}) {
      support::Settings settings;
      settings.infoLevel = infoLevel;
      const support::Conversion conversion = support::convert(fontRecipe.build(), settings);
      ASSERT_EQ(conversion.result, 0);
      Lines expected = {"(COMMENT TrueType: FileName: test.ttf)",
                        "(COMMENT TrueType: name: Copyright: Copyright test)",
                        "(FAMILY Test Sans)"};
      // The list is replaced, not extended, because the numberRecords line belongs between lines
      // that are already in it.
      if (infoLevel != 0) {
        expected = {"(COMMENT TrueType: FileName: test.ttf)",
                    "(COMMENT TrueType: name: numberRecords: 2)",
                    "(COMMENT TrueType: name: Copyright: Copyright test)",
                    "(FAMILY Test Sans)",
                    "(COMMENT TrueType: head: unitsPerEm: 2048)",
                    "(COMMENT TrueType: hhea: numberOfHMetrics: 2)"};
        expected.insert(expected.end(), c.comments.begin(), c.comments.end());
        expected.push_back("(COMMENT TrueType: cmap: Format: 0 version: 0)");
      }
      // At both levels this line follows the comments directly, so an extra comment in front of it
      // breaks the match. The list then has 4 lines at level 0 and 6 + 9 + 1 + 1 = 17 at level 10.
      expected.push_back("(CHECKSUM H 0)");
      const Lines all = support::lines(conversion.pl);
      // This has to end the test on failure: with fewer lines, the end iterator formed below would
      // lie beyond the vector, which is undefined behaviour.
      ASSERT_GE(all.size(), expected.size());
      EXPECT_EQ(Lines(all.begin(), all.begin() + static_cast<long>(expected.size())), expected);
    }
  }
}

}  // namespace
