// Counts that run past the end of the file: kern pairs, kern subtables, cmap records and name
// records. What lies past the end reads as all ones and gives nothing, so the result must be the
// one of the true count (reading stops at the end of the file, which saves the time the counts
// would cost; the benchmark and the fuzzer's timeout watch that time).
#include <gtest/gtest.h>

#include <string>

#include "support.h"

namespace {

using fixture::FontRecipe;

struct KernModeCase {
  const char* name;
  std::int16_t kernMode;
};

class KerningPairCountPastEndOfFile : public testing::TestWithParam<KernModeCase> {};

// Every code is mapped, half to each of two glyphs, and the kern table ends the file. A pair
// count of 65535 leaves all but two pairs past the end, where they read as all ones and match no
// code: the LIGTABLE must be the one of the true count. (The passes over the pairs stop at the
// end of the file; the benchmark and the fuzzer's timeout watch the time this saves.)
TEST_P(KerningPairCountPastEndOfFile, GivesTheTableOfTheTrueCount) {
  FontRecipe fontRecipe;
  const int left = fontRecipe.addGlyph('A', 1366, 0, 1409);
  const int right = fontRecipe.addGlyph('V', 1366, 0, 1409);
  for (int code = 0; code < 256; ++code)
    fontRecipe.codeToGlyph[code] = code % 2 == 0 ? left : right;
  const std::vector<fixture::KernPair> pairs = {
      {static_cast<std::uint16_t>(left), static_cast<std::uint16_t>(right), -80},
      {static_cast<std::uint16_t>(right), static_cast<std::uint16_t>(left), 40}};
  fontRecipe.kern = std::vector<fixture::KernSubtable>{{0x0001, pairs, {}, std::nullopt}};
  const fixture::Bytes trueCount = fontRecipe.build();
  fontRecipe.kern->front().nPairs = 65535;
  const fixture::Bytes pastTheEnd = fontRecipe.build();
  ASSERT_EQ(fontRecipe.tables().back().tag, "kern");

  support::Settings settings;
  settings.kernMode = GetParam().kernMode;
  const support::Conversion expected = support::convert(trueCount, settings);
  ASSERT_EQ(expected.result, 0) << expected.console;
  ASSERT_NE(expected.pl.find("(LIGTABLE\n  (LABEL H 00)\n"), std::string::npos) << expected.pl;

  const support::Conversion damaged = support::convert(pastTheEnd, settings);
  EXPECT_EQ(damaged.result, expected.result);
  EXPECT_EQ(damaged.pl, expected.pl);
  EXPECT_EQ(damaged.console, expected.console);
}

const KernModeCase kKernModes[] = {{"Sorted", 1}, {"Streamed", 0}};
INSTANTIATE_TEST_SUITE_P(Modes, KerningPairCountPastEndOfFile, testing::ValuesIn(kKernModes),
                         [](const testing::TestParamInfo<KernModeCase>& param) {
                           return std::string(param.param.name);
                         });

// The font with the table of this tag moved to the end of the file and its 16-bit count at
// countAt set to count, so that its records run past the end when the count is too large.
fixture::Bytes withTableLast(const std::vector<fixture::Table>& tables, const std::string& tag,
                             std::size_t countAt, unsigned count) {
  std::vector<fixture::Table> reordered = fixture::without(tables, tag);
  for (fixture::Table table : tables) {
    if (table.tag != tag) continue;
    table.data[countAt] = static_cast<std::uint8_t>(count >> 8);
    table.data[countAt + 1] = static_cast<std::uint8_t>(count & 0xFF);
    reordered.push_back(table);
  }
  return fixture::buildFont(reordered);
}

// Records past the end of the file all read alike, as all ones, so any number of them gives
// what the first one gives: a count of 65535 must give the result of the count that reaches
// just one record past the end. (A record read past the end can still act: a cmap record's
// offset of all ones wraps round to the byte before the table.)
TEST(RecordCountPastEndOfFile, GivesTheResultOfOneRecordPastTheEnd) {
  FontRecipe fontRecipe;
  fontRecipe.addGlyph('A', 600, 0, 700);
  const int v = fontRecipe.addGlyph('V', 600, 0, 700);
  // Its body, read as records, gives offsets past the end of the file.
  const fixture::CmapSubtable format4{4, 0, fixture::Bytes(24, 0xEE)};
  struct Case {
    const char* name;
    std::string tag;
    fixture::Bytes table;
    std::size_t recordsAt;   // where the records start in the table
    std::size_t recordSize;  // or 0: the count that reaches one record past the end is given
    unsigned pastEndCount;
    bool pastEndActs;  // the record past the end changes the result
  };
  const fixture::KernSubtable format2{0x0201, {}, fixture::Bytes(6, 0), std::nullopt};
  const fixture::KernSubtable format0{
      0x0001, {{1, static_cast<std::uint16_t>(v), -80}}, {}, std::nullopt};
  const std::vector<Case> cases = {
      {"name records", "name", fixture::nameTable(fontRecipe.names), 6, 12, 0, false},
      {"cmap records with a byte map", "cmap",
       fixture::cmapTable({fixture::byteEncoding(fontRecipe.codeToGlyph)}), 4, 8, 0, false},
      // The wrapped offset finds "format 0" in the byte before the table and the table's first.
      {"cmap records without a byte map", "cmap", fixture::cmapTable({format4}), 4, 8, 0, true},
      // The format-2 subtable is passed over; the next one starts at the end of the file.
      {"kern subtables", "kern", fixture::kernTable({format2}), 0, 0, 2, false},
      {"kern subtables after a format-0 one", "kern", fixture::kernTable({format0}), 0, 0, 2,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The next kern subtable must start where the file ends: no padding after the table.
    if (c.recordSize == 0) {
      ASSERT_EQ(c.table.size() % 4, 0u);
    }
    std::vector<fixture::Table> tables = fontRecipe.tables();
    // A kern table without subtables stands before the last table: its zero bytes are what a
    // wrapped cmap offset finds.
    tables.push_back({"kern", fixture::kernTable({}), std::nullopt});
    tables = fixture::replaced(tables, c.tag, c.table);
    unsigned pastEnd = c.pastEndCount;  // one record starts at or past the end
    unsigned inFile = pastEnd - 1;      // every record lies wholly in the file
    if (c.recordSize != 0) {
      const std::size_t room =
          (c.table.size() + 3) / 4 * 4 - c.recordsAt;  // padding is in the file
      pastEnd = static_cast<unsigned>((room + c.recordSize - 1) / c.recordSize) + 1;
      inFile = static_cast<unsigned>(room / c.recordSize);
    }
    const support::Conversion expected = support::convert(withTableLast(tables, c.tag, 2, pastEnd));
    const support::Conversion damaged = support::convert(withTableLast(tables, c.tag, 2, 65535));
    EXPECT_EQ(damaged.result, expected.result);
    EXPECT_EQ(damaged.pl, expected.pl);
    EXPECT_EQ(damaged.console, expected.console);
    EXPECT_NE(expected.console.find("Reading the `" + c.tag + "' table."), std::string::npos);
    const support::Conversion whole = support::convert(withTableLast(tables, c.tag, 2, inFile));
    EXPECT_EQ(whole.pl != expected.pl, c.pastEndActs);
  }
}

// The same for the table directory: entries past the end read as the tag FFFFFFFF.
TEST(RecordCountPastEndOfFile, DirectoryGivesTheResultOfOneEntryPastTheEnd) {
  FontRecipe fontRecipe;
  fontRecipe.addGlyph('A', 600, 0, 700);
  fixture::Bytes font = fontRecipe.build();
  const auto withCount = [&](unsigned count) {
    fixture::Bytes bytes = font;
    bytes[4] = static_cast<std::uint8_t>(count >> 8);
    bytes[5] = static_cast<std::uint8_t>(count & 0xFF);
    return bytes;
  };
  const unsigned pastEnd = static_cast<unsigned>((font.size() - 12 + 15) / 16) + 1;
  const support::Conversion expected = support::convert(withCount(pastEnd));
  const support::Conversion damaged = support::convert(withCount(65535));
  EXPECT_EQ(damaged.result, expected.result);
  EXPECT_EQ(damaged.pl, expected.pl);
  EXPECT_EQ(damaged.console, expected.console);
  EXPECT_EQ(expected.result, 0) << expected.console;
}

}  // namespace
