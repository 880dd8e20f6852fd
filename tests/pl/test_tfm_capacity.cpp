// What a TFM file holds, in the LIGTABLE of the encoding road: the kern steps, the kern amounts
// and the ligature steps share the words a TFM file has beside its other parts, and the weakest
// kerns give way when they do not fit. pltotf takes every table that is written.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "base/encoding.h"
#include "encoding_road.h"
#include "support.h"

namespace {

using fixture::FontRecipe;
using road::convert;
using road::encodingText;
using road::glyphsFont;
using road::ligTable;
using road::Names;
using road::pltotf;
using road::readEncoding;

int countOf(const std::string& text, const std::string& piece) {
  int count = 0;
  for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) {
    ++count;
  }
  return count;
}

// 256 glyphs named c0 to c255, at the codes of their names, with the kern pairs and the LIGKERN
// comment lines of the encoding.
struct FullFont {
  std::unique_ptr<orvale::Encoding> encoding;
  FontRecipe fontRecipe;
};
FullFont fullFont(const std::vector<fixture::KernPair>& pairs, const std::string& ligkern = "") {
  Names names;
  std::vector<std::string> glyphNames = {".notdef"};
  for (int code = 0; code < 256; ++code) {
    names[code] = "c" + std::to_string(code);
    glyphNames.push_back(names[code]);
  }
  FullFont font{readEncoding(encodingText(names, ligkern)), glyphsFont(256)};
  for (int g = 1; g <= 256; ++g)
    font.fontRecipe.glyphs[static_cast<std::size_t>(g)].advanceWidth =
        static_cast<std::uint16_t>(200 + g);
  font.fontRecipe.glyphNames = glyphNames;
  font.fontRecipe.cmapSubtables = {fixture::unicodeFormat4({})};
  font.fontRecipe.kern = std::vector<fixture::KernSubtable>{{0x0001, pairs, {}, std::nullopt}};
  return font;
}

// count pairs over every code pair from 0 0 on, with the amounts 1 to amounts in turn.
std::vector<fixture::KernPair> manyPairs(int count, int amounts) {
  std::vector<fixture::KernPair> pairs;
  for (int i = 0; i < count; ++i) {
    pairs.push_back({static_cast<std::uint16_t>(1 + i / 256),
                     static_cast<std::uint16_t>(1 + i % 256),
                     static_cast<std::int16_t>(1 + i % amounts)});
  }
  return pairs;
}

// The words left for kern steps and amounts: 31,869. With 5,000 amounts, 26,869 kerns fit; one
// more and the weakest goes. pltotf takes the full table.
TEST(TfmCapacity, KernsThatFitATfmFileAreAllKept) {
  struct Case {
    const char* name;
    int pairs;
    int amounts;
    int kept;
    std::string warning;
    std::string firstKern;  // the first group's first lines
  };
  const std::vector<Case> cases = {
      {"just fits", 26869, 5000, 26869, "", "(LABEL H 00)\n  (KRN H 00 R 0.0010000)\n"},
      {"one word too many", 26870, 5000, 26869,
       "test.ttf: A TFM file cannot hold all 26870 kerns; the 1 weakest, up to 0.0010000, are "
       "left out.\n",
       "(LABEL H 00)\n  (KRN H 00 R 0.0010000)\n"},
      {"too many amounts", 6000, 6000, 5000,
       "test.ttf: A TFM file cannot hold all 6000 kerns; the 1000 weakest, up to 1.0000000, are "
       "left out.\n",
       "(LIGTABLE\n  (LABEL H 03)\n  (KRN H E8 R 1.0010000)\n"},
  };
  const bool havePltotf = !support::findProgram("pltotf").empty();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FullFont font = fullFont(manyPairs(c.pairs, c.amounts));
    const support::Conversion conversion = convert(font.fontRecipe, *font.encoding, 0, 1);
    ASSERT_EQ(conversion.result, 0) << conversion.console;
    EXPECT_EQ(conversion.console, c.warning);
    const std::string table = ligTable(conversion.pl);
    std::size_t kerns = 0;
    for (std::size_t at = table.find("(KRN "); at != std::string::npos;
         at = table.find("(KRN ", at + 1)) {
      ++kerns;
    }
    EXPECT_EQ(kerns, static_cast<std::size_t>(c.kept));
    // The weakest go first, the larger code pair first among equals: with one too many, code 0
    // still kerns 0 by the weakest amount.
    EXPECT_NE(table.find(c.firstKern), std::string::npos) << table.substr(0, 200);
    if (!havePltotf) continue;
    const support::Run run = pltotf(conversion.pl);
    EXPECT_EQ(run.status, 0) << run.out;
    for (const std::string& line : support::lines(run.out)) {
      EXPECT_EQ(line.rfind("I had to round some ", 0), 0u) << run.out;
    }
  }
  if (!havePltotf && support::inCi()) FAIL() << "pltotf is not installed";
}

// Every ligature step takes a word from the kerns: kerns that just fit without ligatures lose the
// weakest one (amount 1, the largest of its code pairs: c97 c168) to a LIGKERN statement on a pair
// that has no kern, with the warning, and pltotf takes the table.
TEST(TfmCapacity, ALigatureStepTakesTheWordOfTheWeakestKern) {
  const FullFont font = fullFont(manyPairs(26869, 5000), "% LIGKERN c200 c201 =: c202 ;\n");
  const support::Conversion conversion = convert(font.fontRecipe, *font.encoding, 0, 1);
  ASSERT_EQ(conversion.result, 0) << conversion.console;
  EXPECT_EQ(conversion.console,
            "test.ttf: A TFM file cannot hold all 26869 kerns; the 1 weakest, up to 0.0010000, are "
            "left out.\n");
  const std::string table = ligTable(conversion.pl);
  EXPECT_EQ(countOf(table, "(KRN "), 26868);
  EXPECT_NE(table.find("  (LABEL H C8)\n  (LIG H C9 H CA)\n"), std::string::npos);
  const std::size_t group = table.find("  (LABEL C a)\n");
  ASSERT_NE(group, std::string::npos);
  const std::string groupA = table.substr(group, table.find("(STOP)", group) - group);
  EXPECT_EQ(groupA.find("(KRN H A8 "), std::string::npos) << "the weakest kern is still there";
  EXPECT_NE(groupA.find("(KRN H A7 R 5.0000000)"), std::string::npos) << groupA.substr(0, 200);
  // Kerns of the same amount at smaller code pairs stay: c78 c32.
  const std::size_t groupN = table.find("  (LABEL C N)\n");
  ASSERT_NE(groupN, std::string::npos);
  const std::string groupOfN = table.substr(groupN, table.find("(STOP)", groupN) - groupN);
  EXPECT_NE(groupOfN.find("(KRN H 20 R 0.0010000)"), std::string::npos);
  if (support::findProgram("pltotf").empty()) {
    if (support::inCi()) FAIL() << "pltotf is not installed";
    return;
  }
  const support::Run run = pltotf(conversion.pl);
  EXPECT_EQ(run.status, 0) << run.out;
  for (const std::string& line : support::lines(run.out)) {
    EXPECT_EQ(line.rfind("I had to round some ", 0), 0u) << run.out;
  }
}

// Many steps take as many words: with 400 ligatures among c200 to c219 the kerns give way until
// steps, kerns and amounts fit the words together, and pltotf takes the table (a count of the
// kerns alone would exceed what a TFM file holds, which pltotf refuses).
TEST(TfmCapacity, ManyLigatureStepsTakeTheirWordsToo) {
  std::string ligkern;
  for (int left = 200; left < 220; ++left) {
    ligkern += "% LIGKERN";
    for (int right = 200; right < 220; ++right) {
      ligkern += " c" + std::to_string(left) + " c" + std::to_string(right) + " =: c250 ;";
    }
    ligkern += "\n";
  }
  const FullFont font = fullFont(manyPairs(26869, 5000), ligkern);
  const support::Conversion conversion = convert(font.fontRecipe, *font.encoding, 0, 1);
  ASSERT_EQ(conversion.result, 0) << conversion.console;
  EXPECT_EQ(conversion.console.rfind("test.ttf: A TFM file cannot hold all 26869 kerns; the ", 0),
            0u)
      << conversion.console;
  const std::string table = ligTable(conversion.pl);
  EXPECT_EQ(countOf(table, "(LIG "), 400);
  // The kerns and their distinct amounts fill the words the steps leave, to one word.
  std::set<std::string> amounts;
  int kerns = 0;
  for (const std::string& line : support::lines(table)) {
    if (line.rfind("  (KRN ", 0) != 0) continue;
    ++kerns;
    amounts.insert(line.substr(line.rfind(" R ")));  // the code may be C R
  }
  const int words = kerns + static_cast<int>(amounts.size()) + 400;
  EXPECT_LE(words, 31869) << kerns << " kerns, " << amounts.size() << " amounts";
  EXPECT_GE(words, 31868);
  if (support::findProgram("pltotf").empty()) {
    if (support::inCi()) FAIL() << "pltotf is not installed";
    return;
  }
  const support::Run run = pltotf(conversion.pl);
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(run.out.find("too large"), std::string::npos) << run.out;
}

}  // namespace
