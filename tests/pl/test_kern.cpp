// The LIGTABLE made from the kern table: both kerning modes, the subtable search, the limits and
// their console texts, and the ordering guarantees of the sorted mode as properties.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "encoding_road.h"
#include "support.h"

namespace {

using fixture::Bytes;
using fixture::FontRecipe;
using fixture::KernPair;
using fixture::KernSubtable;
using fixture::Writer;
using road::ligTable;

constexpr std::int16_t kSorted = orvale::kSortedKerning;
constexpr std::int16_t kStreamed = orvale::kStreamedKerning;
constexpr std::int16_t kAllInfo = 10;  // what -i sets

struct Mode {
  const char* name;
  std::int16_t kernMode;
};
const Mode kModes[] = {{"sorted", kSorted}, {"streamed", kStreamed}};
const std::int16_t kQuietOffOn[] = {0, 1};

support::Settings settingsFor(std::int16_t kernMode, std::int16_t quiet = 0,
                              std::int16_t infoLevel = 0, std::int16_t charCount = 256) {
  support::Settings settings;
  settings.kernMode = kernMode;
  settings.quiet = quiet;
  settings.infoLevel = infoLevel;
  settings.charCount = charCount;
  return settings;
}

// One glyph per character of the text, in order, so the n-th character has glyph n.
FontRecipe lettersFont(const std::string& codes, std::uint16_t unitsPerEm = 1000) {
  FontRecipe fontRecipe;
  fontRecipe.head.unitsPerEm = unitsPerEm;
  for (const char code : codes) fontRecipe.addGlyph(static_cast<unsigned char>(code), 600, 0, 700);
  return fontRecipe;
}

FontRecipe withPairs(FontRecipe fontRecipe, std::vector<KernPair> pairs) {
  fontRecipe.kern = std::vector<KernSubtable>{{0x0001, std::move(pairs), {}, std::nullopt}};
  return fontRecipe;
}

// The font with a kern table given as raw bytes.
Bytes withKernBytes(const FontRecipe& fontRecipe, const Bytes& kern) {
  std::vector<fixture::Table> tables = fontRecipe.tables();
  tables.push_back({"kern", kern, std::nullopt});
  return fixture::buildFont(tables);
}

// The same font without its kern table.
std::string plainPl(FontRecipe fontRecipe, const support::Settings& settings) {
  fontRecipe.kern = std::nullopt;
  return support::convert(fontRecipe.build(), settings).pl;
}

// What the console shows after the kern table's progress line (all of it under quiet).
std::string kernConsole(const std::string& console) {
  const std::string marker = "Reading the `kern' table.\n";
  const std::size_t at = console.find(marker);
  return at == std::string::npos ? console : console.substr(at + marker.size());
}

std::string sortedProgress(int count) {
  return std::to_string(count) + " kerning data found.\nSorting kerning data by absolute value.\n";
}

std::string amountText(int value, unsigned unitsPerEm) {
  char text[64];
  std::snprintf(text, sizeof text, "%.7f", value / static_cast<double>(unitsPerEm));
  return text;
}

std::size_t countOf(const std::string& text, const std::string& piece) {
  std::size_t count = 0;
  for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) {
    ++count;
  }
  return count;
}

// --- a reader of the LIGTABLE text ------------------------------------------------------------

struct LigItem {
  bool label;
  int code;
  std::string amount;  // KRN only: the text after " R "
};
using LigGroup = std::vector<LigItem>;

struct ParsedLigTable {
  std::string error;  // empty when the text has the expected form
  std::vector<LigGroup> groups;
};

int parseCode(const std::string& text, std::size_t& at) {
  if (text.compare(at, 2, "C ") == 0 && at + 2 < text.size()) {
    const int code = static_cast<unsigned char>(text[at + 2]);
    at += 3;
    return code;
  }
  if (text.compare(at, 2, "H ") == 0 && at + 4 <= text.size()) {
    const int code = static_cast<int>(std::strtol(text.substr(at + 2, 2).c_str(), nullptr, 16));
    at += 4;
    return code;
  }
  return -1;
}

// Reads "(LIGTABLE", then groups of LABEL and KRN lines separated by "  (STOP)", then the closing
// "  (STOP) )" (after at least one group) or "  )" (after none).
ParsedLigTable parseLigTable(const std::string& text) {
  ParsedLigTable parsed;
  const std::vector<std::string> lines = support::lines(text);
  if (lines.empty() || lines.front() != "(LIGTABLE") {
    parsed.error = "no opening line";
    return parsed;
  }
  LigGroup group;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    const bool last = i + 1 == lines.size();
    if (line == "  (STOP)" || line == "  (STOP) )") {
      if (group.empty()) parsed.error = "STOP without a group at line " + std::to_string(i + 1);
      parsed.groups.push_back(group);
      group.clear();
      if (line == "  (STOP) )" && !last) parsed.error = "closing before the end";
      if (line == "  (STOP)" && last) parsed.error = "no closing line";
      continue;
    }
    if (line == "  )") {
      if (!last || !parsed.groups.empty() || !group.empty()) parsed.error = "misplaced \"  )\"";
      continue;
    }
    std::size_t at = 0;
    LigItem item{false, -1, ""};
    if (line.rfind("  (LABEL ", 0) == 0) {
      at = 9;
      item.label = true;
      item.code = parseCode(line, at);
      if (item.code < 0 || line.substr(at) != ")") parsed.error = "bad line: " + line;
    } else if (line.rfind("  (KRN ", 0) == 0) {
      at = 7;
      item.code = parseCode(line, at);
      if (item.code < 0 || line.compare(at, 3, " R ") != 0 || line.back() != ')') {
        parsed.error = "bad line: " + line;
      } else {
        item.amount = line.substr(at + 3, line.size() - at - 4);
      }
    } else {
      parsed.error = "bad line: " + line;
    }
    if (last) parsed.error = "no closing line";
    group.push_back(item);
  }
  return parsed;
}

// --- each mode's output on small fonts ----------------------------------------------------------

// The A/V example: 2048 units per em, one pair of value -80.
FontRecipe avFont() { return withPairs(lettersFont("AV", 2048), {{1, 2, -80}}); }

FontRecipe twoCodesFont() {
  FontRecipe fontRecipe = lettersFont("AV");
  fontRecipe.codeToGlyph[200] = 1;  // a second code on the left glyph
  fontRecipe.codeToGlyph['W'] = 2;  // and on the right glyph
  return withPairs(fontRecipe, {{1, 2, -80}});
}

struct LigCase {
  const char* name;
  FontRecipe (*font)();
  std::int16_t kernMode;
  std::int16_t charCount;
  const char* ligTable;
  const char* kernConsole;  // not quiet; quiet shows nothing
};

const LigCase kLigCases[] = {
    {"SortedExample", avFont, kSorted, 256,
     "(LIGTABLE\n  (LABEL C A)\n  (KRN C V R -0.0390625)\n  (STOP) )\n",
     "1 kerning data found.\nSorting kerning data by absolute value.\n"},
    {"StreamedExample", avFont, kStreamed, 256,
     "(LIGTABLE\n  (LABEL C A)\n  (KRN C V R -0.0390625)\n  (STOP) )\n", ""},
    // A zero value gives no entry in sorted mode, and a KRN line of 0 in streamed mode.
    {"SortedZeroValue",
     [] {
       return withPairs(lettersFont("AVW"), {{1, 2, 0}, {1, 3, -50}});
     },
     kSorted, 256, "(LIGTABLE\n  (LABEL C A)\n  (KRN C W R -0.0500000)\n  (STOP) )\n",
     "1 kerning data found.\nSorting kerning data by absolute value.\n"},
    {"StreamedZeroValue",
     [] {
       return withPairs(lettersFont("AVW"), {{1, 2, 0}, {1, 3, -50}});
     },
     kStreamed, 256,
     "(LIGTABLE\n  (LABEL C A)\n  (KRN C V R 0.0000000)\n  (KRN C W R -0.0500000)\n"
     "  (STOP) )\n",
     ""},
    {"SortedOnlyZeroValues",
     [] {
       return withPairs(lettersFont("AV"), {{1, 2, 0}});
     },
     kSorted, 256, "(LIGTABLE\n  )\n",
     "0 kerning data found.\nSorting kerning data by absolute value.\n"},
    // At 4096 units per em the strongest kern, -8 em, lies within what a TFM file holds.
    {"SortedMinus32768",
     [] {
       return withPairs(lettersFont("AV", 4096), {{1, 2, -32768}});
     },
     kSorted, 256, "(LIGTABLE\n  (LABEL C A)\n  (KRN C V R -8.0000000)\n  (STOP) )\n",
     "1 kerning data found.\nSorting kerning data by absolute value.\n"},
    {"StreamedMinus32768",
     [] {
       return withPairs(lettersFont("AV", 4096), {{1, 2, -32768}});
     },
     kStreamed, 256, "(LIGTABLE\n  (LABEL C A)\n  (KRN C V R -8.0000000)\n  (STOP) )\n", ""},
    // Streamed: each code of the left glyph has its own group with every code of the right glyph.
    {"StreamedTwoCodesBothSides", twoCodesFont, kStreamed, 256,
     "(LIGTABLE\n  (LABEL C A)\n  (KRN C V R -0.0800000)\n  (KRN C W R -0.0800000)\n"
     "  (STOP)\n  (LABEL H C8)\n  (KRN C V R -0.0800000)\n  (KRN C W R -0.0800000)\n"
     "  (STOP) )\n",
     ""},
    // With -7, codes from 128 on are neither labels nor right codes.
    {"SortedSevenBit",
     [] {
       FontRecipe fontRecipe = lettersFont("AV");
       fontRecipe.codeToGlyph[200] = 1;
       fontRecipe.codeToGlyph[201] = 2;
       fontRecipe.addGlyph(202, 600, 0, 700);  // glyph 3, only a code from 128 on
       return withPairs(fontRecipe, {{3, 2, -90}, {1, 2, -80}, {1, 3, -70}});
     },
     kSorted, 128, "(LIGTABLE\n  (LABEL C A)\n  (KRN C V R -0.0800000)\n  (STOP) )\n",
     "1 kerning data found.\nSorting kerning data by absolute value.\n"},
    {"StreamedSevenBit",
     [] {
       FontRecipe fontRecipe = lettersFont("AV");
       fontRecipe.codeToGlyph[200] = 1;
       fontRecipe.codeToGlyph[201] = 2;
       fontRecipe.addGlyph(202, 600, 0, 700);
       return withPairs(fontRecipe, {{3, 2, -90}, {1, 2, -80}, {1, 3, -70}});
     },
     kStreamed, 128, "(LIGTABLE\n  (LABEL C A)\n  (KRN C V R -0.0800000)\n  (STOP) )\n", ""},
    // Glyph 65535 is no code's glyph, on either side; unmapped codes hold no glyph number.
    {"SortedGlyph65535",
     [] {
       return withPairs(lettersFont("AV"), {{65535, 2, -80}, {1, 65535, -80}});
     },
     kSorted, 256, "(LIGTABLE\n  )\n",
     "0 kerning data found.\nSorting kerning data by absolute value.\n"},
    {"StreamedGlyph65535",
     [] {
       return withPairs(lettersFont("AV"), {{65535, 2, -80}, {1, 65535, -80}});
     },
     kStreamed, 256, "(LIGTABLE\n  )\n", ""},
    // Z has glyph 1, A glyph 2: sorted groups follow the glyph numbers, streamed ones the codes.
    {"SortedGroupsByGlyphNumber",
     [] {
       return withPairs(lettersFont("ZAV"), {{2, 3, -200}, {1, 3, -100}});
     },
     kSorted, 256,
     "(LIGTABLE\n  (LABEL C Z)\n  (KRN C V R -0.1000000)\n  (STOP)\n  (LABEL C A)\n"
     "  (KRN C V R -0.2000000)\n  (STOP) )\n",
     "2 kerning data found.\nSorting kerning data by absolute value.\n"},
    {"StreamedGroupsByCode",
     [] {
       return withPairs(lettersFont("ZAV"), {{2, 3, -200}, {1, 3, -100}});
     },
     kStreamed, 256,
     "(LIGTABLE\n  (LABEL C A)\n  (KRN C V R -0.2000000)\n  (STOP)\n  (LABEL C Z)\n"
     "  (KRN C V R -0.1000000)\n  (STOP) )\n",
     ""},
    // A's pairs name only glyphs without codes: no group for A. B's first pair gives no line, so
    // its label comes with its second pair.
    {"StreamedCodeWithoutLinesHasNoGroup",
     [] {
       return withPairs(lettersFont("ABCD"),
                        {{1, 50, -10}, {1, 65535, -10}, {2, 50, -10}, {2, 4, -20}, {3, 4, -30}});
     },
     kStreamed, 256,
     "(LIGTABLE\n  (LABEL C B)\n  (KRN C D R -0.0200000)\n  (STOP)\n  (LABEL C C)\n"
     "  (KRN C D R -0.0300000)\n  (STOP) )\n",
     ""},
    {"StreamedNoGroupAtAll",
     [] {
       return withPairs(lettersFont("AB"), {{1, 50, -10}, {2, 65535, -10}});
     },
     kStreamed, 256, "(LIGTABLE\n  )\n", ""},
};

void PrintTo(const LigCase& row, std::ostream* out) { *out << row.name; }

class KernLigTable : public testing::TestWithParam<LigCase> {};

TEST_P(KernLigTable, FollowsTheCharactersWithTheExpectedTable) {
  const LigCase& row = GetParam();
  if (row.charCount < 256) {
    // Leaves glyph numbers in the codes from charCount on, which must then play no part.
    ASSERT_EQ(support::convert(row.font().build(), settingsFor(row.kernMode)).result, 0);
  }
  for (const std::int16_t quiet : kQuietOffOn) {
    SCOPED_TRACE(quiet != 0 ? "quiet" : "not quiet");
    const support::Settings settings = settingsFor(row.kernMode, quiet, 0, row.charCount);
    const FontRecipe fontRecipe = row.font();
    const support::Conversion c = support::convert(fontRecipe.build(), settings);
    ASSERT_EQ(c.result, 0) << c.console;
    EXPECT_EQ(c.pl, plainPl(fontRecipe, settings) + row.ligTable);
    EXPECT_EQ(kernConsole(c.console), quiet != 0 ? "" : row.kernConsole);
  }
}

std::string ligCaseName(const testing::TestParamInfo<LigCase>& param) { return param.param.name; }

INSTANTIATE_TEST_SUITE_P(Cases, KernLigTable, testing::ValuesIn(kLigCases), ligCaseName);

// Sorted mode: one group with both labels in code order; the order of its KRN lines is open.
TEST(KernSorted, TwoCodesOnOneGlyphShareOneGroup) {
  const support::Conversion c = support::convert(twoCodesFont().build(), settingsFor(kSorted));
  ASSERT_EQ(c.result, 0) << c.console;
  const std::vector<std::string> lines = support::lines(ligTable(c.pl));
  ASSERT_EQ(lines.size(), 6u) << c.pl;
  EXPECT_EQ(lines[0], "(LIGTABLE");
  EXPECT_EQ(lines[1], "  (LABEL C A)");
  EXPECT_EQ(lines[2], "  (LABEL H C8)");
  std::vector<std::string> kerns = {lines[3], lines[4]};
  std::sort(kerns.begin(), kerns.end());
  EXPECT_EQ(kerns,
            (std::vector<std::string>{"  (KRN C V R -0.0800000)", "  (KRN C W R -0.0800000)"}));
  EXPECT_EQ(lines[5], "  (STOP) )");
  EXPECT_EQ(kernConsole(c.console), sortedProgress(2));
}

// --- the subtable search ------------------------------------------------------------------------

// A body that reads as a format-0 subtable with one pair of value -999 when a reader does not
// pass over its subtable by the length.
Bytes decoyBody() {
  Writer w;
  w.u16(0).u16(20).u16(0x0001).u16(1).u16(6).u16(0).u16(0).u16(1).u16(2).s16(-999);
  return w.bytes;
}

// The same pair as a table in the 32-bit header form (version 1.0, nTables as uint32).
Bytes thirtyTwoBitKern() {
  Writer w;
  w.u32(0x00010000).u32(1);
  w.u32(8 + 8 + 6).u16(0x0000).u16(0);  // length, coverage (format 0), tupleIndex
  w.u16(1).u16(6).u16(0).u16(0).u16(1).u16(2).s16(-80);
  return w.bytes;
}

struct SearchCase {
  const char* name;
  Bytes kern;
  bool found;  // the format-0 subtable with the pair (A, V, -80) is taken
};

TEST(KernSubtableSearch, TakesTheFirstFormatZeroSubtableOnly) {
  const std::vector<SearchCase> cases = {
      {"format 0 alone", fixture::kernTable({{0x0001, {{1, 2, -80}}, {}, std::nullopt}}), true},
      {"format 2 and 1 passed over by their length",
       fixture::kernTable({{0x0201, {}, decoyBody(), std::nullopt},
                           {0x0101, {}, decoyBody(), std::nullopt},
                           {0x0000, {{1, 2, -80}}, {}, std::nullopt}}),  // flags 0
       true},
      {"no format 0",
       fixture::kernTable(
           {{0x0201, {}, decoyBody(), std::nullopt}, {0x0301, {}, decoyBody(), std::nullopt}}),
       false},
      {"nTables 0", fixture::kernTable({}), false},
      {"32-bit header form", thirtyTwoBitKern(), false},
  };
  const FontRecipe fontRecipe = lettersFont("AV");
  for (const Mode& mode : kModes) {
    const support::Settings settings = settingsFor(mode.kernMode, 0, kAllInfo);
    const std::string plain = plainPl(fontRecipe, settings);
    for (const SearchCase& row : cases) {
      SCOPED_TRACE(std::string(mode.name) + ", " + row.name);
      const support::Conversion c = support::convert(withKernBytes(fontRecipe, row.kern), settings);
      ASSERT_EQ(c.result, 0) << c.console;
      if (row.found) {
        EXPECT_EQ(c.pl.substr(0, plain.size()), plain);
        EXPECT_EQ(ligTable(c.pl),
                  "(LIGTABLE\n  (LABEL C A)\n  (KRN C V R -0.0800000)\n  (STOP) )\n");
        EXPECT_EQ(countOf(c.pl, "(COMMENT TrueType: kern: "), 5u) << c.pl;
      } else {
        EXPECT_EQ(c.pl, plain);  // no LIGTABLE and no kern comments
        EXPECT_EQ(kernConsole(c.console), "");
      }
    }
  }
}

// With -i the five comments stand between the last character and the LIGTABLE, in this order.
TEST(KernComments, StandBeforeTheLigTableInOrder) {
  Writer kern;
  kern.u16(0).u16(1).u16(0).u16(6 + 8 + 3 * 6).u16(0x0001);
  kern.u16(3).u16(12).u16(1).u16(6);  // nPairs, searchRange, entrySelector, rangeShift
  kern.u16(1).u16(2).s16(-80).u16(2).u16(1).s16(-40).u16(1).u16(1).s16(10);
  const FontRecipe fontRecipe = lettersFont("AV");
  for (const Mode& mode : kModes) {
    SCOPED_TRACE(mode.name);
    const support::Settings settings = settingsFor(mode.kernMode, 0, kAllInfo);
    const support::Conversion c = support::convert(withKernBytes(fontRecipe, kern.bytes), settings);
    ASSERT_EQ(c.result, 0) << c.console;
    const std::string plain = plainPl(fontRecipe, settings);
    ASSERT_EQ(c.pl.substr(0, plain.size()), plain);
    EXPECT_EQ(c.pl.substr(plain.size(), c.pl.size() - ligTable(c.pl).size() - plain.size()),
              "(COMMENT TrueType: kern: searchRange: 12)\n"
              "(COMMENT TrueType: kern: entrySelector: 1)\n"
              "(COMMENT TrueType: kern: rangeShift: 6)\n"
              "(COMMENT TrueType: kern: Format: 0)\n"
              "(COMMENT TrueType: kern: nPairs: 3)\n");
    EXPECT_TRUE(parseLigTable(ligTable(c.pl)).error.empty()) << c.pl;
  }
}

// --- limits of each mode ------------------------------------------------------------------------

// A font whose kern table gives exactly `entries` sorted-mode entries (1000 units per em): one pair
// of value -5000 whose right glyph has two codes, pairs that must not count (a zero value, glyphs
// without codes, glyph 65535), then entries - 2 pairs of the values -1, -2, ... In streamed mode
// the zero pair adds one KRN line: entries + 1 lines.
Bytes countedFont(int entries) {
  FontRecipe fontRecipe;
  fontRecipe.head.unitsPerEm = 1000;
  for (int glyph = 1; glyph <= 40; ++glyph) fontRecipe.addGlyph(63 + glyph, 600, 0, 700);
  fontRecipe.addGlyph(200, 600, 0, 700);  // glyph 41
  fontRecipe.codeToGlyph[201] = 41;
  std::vector<KernPair> pairs = {
      {1, 41, -5000},  {1, 2, 0},         {250, 1, -7000},
      {1, 250, -7000}, {65535, 1, -7000}, {1, 65535, -7000},
  };
  for (int k = 0; k < entries - 2; ++k) {
    pairs.push_back({static_cast<std::uint16_t>(1 + k / 40), static_cast<std::uint16_t>(1 + k % 40),
                     static_cast<std::int16_t>(-(k + 1))});
  }
  return withPairs(fontRecipe, pairs).build();
}

struct LimitCase {
  std::int16_t kernMode;
  int entries;
  int result;
  std::size_t krnLines;  // ignored on failure
  const char* warnings;  // console text under quiet
};

const char* const kWarn257 =
    "test.ttf: The 1 kerning data with the absolute value less than\n"
    "test.ttf: or equal to 0.0010000 are ignored.\n";
const char* const kWarn1365 =
    "test.ttf: The 1109 kerning data with the absolute value less than\n"
    "test.ttf: or equal to 1.1090000 are ignored.\n";
const char* const kOverflow = "test.ttf: Sorry. Too many kerning data.\nTry `-kr' flag.\n";
const char* const kStreamedWarning = "test.ttf: More than 256 kerning data in Kerning Table.\n";

TEST(KernLimits, BoundariesOfEachMode) {
  const std::vector<LimitCase> cases = {
      {kSorted, 256, 0, 256, ""},
      {kSorted, 257, 0, 256, kWarn257},
      {kSorted, 1365, 0, 256, kWarn1365},
      {kSorted, 1366, -1, 0, kOverflow},
      {kStreamed, 255, 0, 256, ""},                // 256 lines
      {kStreamed, 256, 0, 257, kStreamedWarning},  // 257 lines
      {kStreamed, 1366, 0, 1367, kStreamedWarning},
  };
  for (const LimitCase& row : cases) {
    const Bytes font = countedFont(row.entries);
    for (const std::int16_t quiet : kQuietOffOn) {
      SCOPED_TRACE((row.kernMode == kSorted ? "sorted, " : "streamed, ") +
                   std::to_string(row.entries) + " entries" + (quiet != 0 ? ", quiet" : ""));
      const support::Conversion c = support::convert(font, settingsFor(row.kernMode, quiet));
      ASSERT_EQ(c.result, row.result) << c.console;
      std::string expected = row.warnings;
      if (quiet == 0 && row.kernMode == kSorted && row.result == 0) {
        expected = sortedProgress(row.entries) + expected;
      }
      EXPECT_EQ(kernConsole(c.console), expected);
      if (row.result != 0) {
        EXPECT_TRUE(c.pl.ends_with("\n(LIGTABLE\n")) << c.pl.substr(c.pl.size() - 200);
        continue;
      }
      const ParsedLigTable parsed = parseLigTable(ligTable(c.pl));
      EXPECT_EQ(parsed.error, "");
      EXPECT_EQ(countOf(c.pl, "  (KRN "), row.krnLines);
      EXPECT_EQ(countOf(c.pl, "R -7.0000000"), 0u);  // the pairs that do not count
      if (row.kernMode == kSorted) {
        EXPECT_EQ(countOf(c.pl, "R -5.0000000)"), 2u);
        if (row.entries == 257) {
          EXPECT_EQ(countOf(c.pl, "R -0.0010000)"), 0u);
        }
      }
    }
  }
}

// The streamed mode writes every pair, and says so when a TFM file may not hold them: 16 glyphs
// with 16 codes each, every left glyph kerning `rights` right glyphs, give 256 * rights * 16 KRN
// lines. pltotf refuses the table that the warning names and takes the one below it.
TEST(KernStreamed, SaysWhenATfmFileMayNotHoldEveryPair) {
  struct Case {
    int rights;
    int lines;
    bool warned;
  };
  const Case cases[] = {{7, 28672, false}, {16, 65536, true}};
  for (const Case& row : cases) {
    SCOPED_TRACE(std::to_string(row.rights) + " right glyphs");
    FontRecipe fontRecipe;
    fontRecipe.head.unitsPerEm = 1000;
    for (int glyph = 1; glyph <= 16; ++glyph) fontRecipe.addGlyph(glyph, 600, 0, 700);
    for (int code = 0; code < 256; ++code) fontRecipe.codeToGlyph[code] = 1 + code % 16;
    std::vector<KernPair> pairs;
    for (int left = 1; left <= 16; ++left) {
      for (int right = 1; right <= row.rights; ++right) {
        pairs.push_back({static_cast<std::uint16_t>(left), static_cast<std::uint16_t>(right),
                         static_cast<std::int16_t>(-(left * 16 + right))});
      }
    }
    const support::Conversion c =
        support::convert(withPairs(fontRecipe, pairs).build(), settingsFor(kStreamed, 1));
    ASSERT_EQ(c.result, 0) << c.console;
    EXPECT_EQ(countOf(c.pl, "  (KRN "), static_cast<std::size_t>(row.lines));
    const std::string warning =
        "test.ttf: " + std::to_string(row.lines) + " kerning data with " +
        std::to_string(16 * row.rights) +
        " different values are more than a TFM file is sure to hold: pltotf may refuse the PL "
        "file (without `-kr' the strongest are kept).\n";
    EXPECT_EQ(c.console, kStreamedWarning + (row.warned ? warning : std::string()));
    if (support::findProgram("pltotf").empty()) {
      if (support::inCi()) FAIL() << "pltotf is not installed";
      continue;
    }
    support::TempDir dir;
    dir.write("test.pl", c.pl);
    const support::Run run = support::runProgram("pltotf", {"test.pl", "test.tfm"}, dir.path);
    const std::string said = run.out + run.err;
    const bool refused = said.find("LIGTABLE too long") != std::string::npos ||
                         said.find("too large") != std::string::npos;
    EXPECT_EQ(refused, row.warned) << said.substr(0, 300);
  }
}

// -32768 has the largest magnitude of all and is kept ahead of 256 entries of 32767.
TEST(KernSorted, MinusThirtyTwoThousandSevenHundredSixtyEightIsTheStrongest) {
  FontRecipe fontRecipe = lettersFont("ABCDEFGHIJKLMNOP");
  std::vector<KernPair> pairs;
  for (std::uint16_t left = 1; left <= 16; ++left) {
    for (std::uint16_t right = 1; right <= 16; ++right) pairs.push_back({left, right, 32767});
  }
  pairs.push_back({16, 1, -32768});
  const support::Conversion c =
      support::convert(withPairs(fontRecipe, pairs).build(), settingsFor(kSorted, 1));
  ASSERT_EQ(c.result, 0) << c.console;
  EXPECT_EQ(countOf(c.pl, "  (KRN "), 256u);
  // Every amount is beyond what a TFM file holds: the most it holds, with its sign.
  EXPECT_EQ(countOf(c.pl, "  (KRN C A R -15.9999990)\n"), 1u);
  EXPECT_EQ(countOf(c.pl, " R 15.9999990)\n"), 255u);
  EXPECT_EQ(c.console,
            "test.ttf: The 1 kerning data with the absolute value less than\n"
            "test.ttf: or equal to 32.7670000 are ignored.\n"
            "test.ttf: 256 value(s) lie beyond what a TFM file holds (16 times the design size); "
            "each is written as the nearest value it holds.\n");
}

// --- ordering guarantees, as properties of the output -------------------------------------------

// 30 glyphs with the codes 'A'..'^', three of them with a second code; pairs in a scrambled order
// with five magnitudes only (ties everywhere, also at the cut), zero values and glyphs without
// codes among them.
struct TieFont {
  FontRecipe fontRecipe;
  std::vector<KernPair> pairs;
};

TieFont tieFont() {
  TieFont font;
  font.fontRecipe.head.unitsPerEm = 1000;
  for (int glyph = 1; glyph <= 30; ++glyph) font.fontRecipe.addGlyph(64 + glyph, 600, 0, 700);
  font.fontRecipe.codeToGlyph[200] = 3;
  font.fontRecipe.codeToGlyph[201] = 7;
  font.fontRecipe.codeToGlyph[150] = 12;
  for (int k = 0; k < 700; ++k) {
    const int left = k % 97 == 0 ? 60 : 1 + (k * 7 + k / 30) % 30;  // glyph 60 has no code
    const int right = k % 89 == 0 ? 61 : 1 + (k * 11 + k / 7) % 30;
    const int magnitude = k % 53 == 0 ? 0 : ((k * 13) % 5 + 1) * 25;
    font.pairs.push_back({static_cast<std::uint16_t>(left), static_cast<std::uint16_t>(right),
                          static_cast<std::int16_t>(k % 2 != 0 ? -magnitude : magnitude)});
  }
  font.fontRecipe = withPairs(font.fontRecipe, font.pairs);
  return font;
}

std::vector<int> codesOf(const FontRecipe& fontRecipe, int glyph, int charCount = 256) {
  std::vector<int> codes;
  for (const auto& [code, g] : fontRecipe.codeToGlyph) {
    if (g == glyph && code < charCount) codes.push_back(code);
  }
  return codes;
}

struct Entry {
  int leftGlyph;
  int rightCode;
  int value;
  auto operator<=>(const Entry&) const = default;
};

TEST(KernSorted, KeepsTheStrongestEntriesGroupedByAscendingLeftGlyph) {
  const TieFont font = tieFont();
  std::vector<Entry> all;  // what the pairs give, by the counting rule
  for (const KernPair& pair : font.pairs) {
    if (codesOf(font.fontRecipe, pair.left).empty() || pair.value == 0) continue;
    for (const int right : codesOf(font.fontRecipe, pair.right)) {
      all.push_back({pair.left, right, pair.value});
    }
  }
  ASSERT_GT(all.size(), 256u);
  ASSERT_LE(all.size(), 1365u);

  const support::Conversion c = support::convert(font.fontRecipe.build(), settingsFor(kSorted));
  ASSERT_EQ(c.result, 0) << c.console;
  const ParsedLigTable parsed = parseLigTable(ligTable(c.pl));
  ASSERT_EQ(parsed.error, "") << ligTable(c.pl);

  std::vector<Entry> kept;
  int previousGlyph = -1;
  for (const LigGroup& group : parsed.groups) {
    std::vector<int> labels;
    bool kernSeen = false;
    for (const LigItem& item : group) {
      if (item.label) {
        EXPECT_FALSE(kernSeen) << "a LABEL after a KRN of its group";
        labels.push_back(item.code);
      } else {
        kernSeen = true;
      }
    }
    ASSERT_FALSE(labels.empty());
    const int glyph = font.fontRecipe.codeToGlyph.at(labels.front());
    EXPECT_EQ(labels, codesOf(font.fontRecipe, glyph)) << "the labels are all codes of one glyph";
    EXPECT_GT(glyph, previousGlyph) << "groups ascend by left glyph, one group per glyph";
    previousGlyph = glyph;
    for (const LigItem& item : group) {
      if (item.label) continue;
      const int value =
          static_cast<int>(std::lround(std::strtod(item.amount.c_str(), nullptr) * 1000));
      EXPECT_EQ(item.amount, amountText(value, 1000));
      kept.push_back({glyph, item.code, value});
    }
  }
  ASSERT_EQ(kept.size(), 256u);

  // The kept entries are entries of the font; what is left of the font's entries is dropped.
  std::vector<Entry> dropped = all;
  std::sort(dropped.begin(), dropped.end());
  for (const Entry& entry : kept) {
    const auto at = std::lower_bound(dropped.begin(), dropped.end(), entry);
    ASSERT_TRUE(at != dropped.end() && *at == entry)
        << "not an entry of the font: " << entry.leftGlyph << " " << entry.rightCode << " "
        << entry.value;
    dropped.erase(at);
  }
  int weakestKept = 32768;
  for (const Entry& entry : kept) weakestKept = std::min(weakestKept, std::abs(entry.value));
  int strongestDropped = 0;
  for (const Entry& entry : dropped)
    strongestDropped = std::max(strongestDropped, std::abs(entry.value));
  EXPECT_LE(strongestDropped, weakestKept) << "a dropped entry is stronger than a kept one";
  ASSERT_EQ(strongestDropped, weakestKept) << "the fixture is meant to have a tie at the cut";

  EXPECT_EQ(kernConsole(c.console),
            sortedProgress(static_cast<int>(all.size())) + "test.ttf: The " +
                std::to_string(dropped.size()) +
                " kerning data with the absolute value less than\ntest.ttf: or equal to " +
                amountText(strongestDropped, 1000) + " are ignored.\n");
}

// The PL notation of a code: "C c" for the printable codes but the parentheses, else "H XX".
std::string codeText(int code) {
  char text[8];
  const bool hex = code <= 32 || code >= 127 || code == '(' || code == ')';
  if (hex) {
    std::snprintf(text, sizeof text, "H %02X", static_cast<unsigned>(code));
  } else {
    std::snprintf(text, sizeof text, "C %c", static_cast<char>(code));
  }
  return text;
}

// Streamed mode writes every code's kerns in code order and pair order, with no limit, and warns
// once.
TEST(KernStreamed, WritesEveryPairOfEveryCodeInOrder) {
  const TieFont font = tieFont();
  std::string expected = "(LIGTABLE\n";
  int groups = 0;
  for (const auto& [code, glyph] : font.fontRecipe.codeToGlyph) {
    std::string kerns;
    for (const KernPair& pair : font.pairs) {
      if (pair.left != glyph) continue;
      for (const int right : codesOf(font.fontRecipe, pair.right)) {
        kerns += "  (KRN " + codeText(right) + " R " + amountText(pair.value, 1000) + ")\n";
      }
    }
    if (kerns.empty()) continue;
    if (groups++ > 0) expected += "  (STOP)\n";
    expected += "  (LABEL " + codeText(code) + ")\n" + kerns;
  }
  expected += "  (STOP) )\n";
  ASSERT_GT(countOf(expected, "(KRN "), 256u);

  for (const std::int16_t quiet : kQuietOffOn) {
    SCOPED_TRACE(quiet != 0 ? "quiet" : "not quiet");
    const support::Conversion c =
        support::convert(font.fontRecipe.build(), settingsFor(kStreamed, quiet));
    ASSERT_EQ(c.result, 0) << c.console;
    EXPECT_EQ(ligTable(c.pl), expected);
    EXPECT_EQ(kernConsole(c.console), kStreamedWarning);
  }
}

}  // namespace
