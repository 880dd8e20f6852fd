// What a PL file made with status 0 promises: pltotf takes it. Values beyond what a TFM file
// holds are written as the nearest value it holds, with one warning per font; FAMILY and
// CODINGSCHEME carry only the bytes 32 to 126.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/encoding.h"
#include "base/settings.h"
#include "enc/encoding_file.h"
#include "pl/pl_text.h"
#include "pl_promise.h"
#include "support.h"
#include "tex_round_trip.h"

namespace {

using fixture::Bytes;

TEST(PlPromise, TheCheckFindsEachBrokenPromise) {
  struct Case {
    std::string pl;
    std::string broken;  // the start of what the check says; empty: kept
  };
  const std::vector<Case> cases = {
      {"(FAMILY Test ~)\n(DESIGNSIZE R 32.7670000)\n(CHARACTER C A (CHARWD R 15.9999990) )\n", ""},
      {"(CHARACTER C A (CHARWD R -15.9999990) (CHARHT R 16.0000000) )\n",
       "CHARHT value 16.0000000 lies beyond"},
      {"(FONTDIMEN\n  (SLANT R 5729.5779513) )\n", "SLANT value 5729.5779513 lies beyond"},
      {"(LIGTABLE\n  (LABEL C R)\n  (KRN C R R -15.9999991)\n  (STOP) )\n",
       "KRN value -15.9999991 lies beyond"},
      {"(CHARACTER C R (CHARWD R 0.5) )\n(CHARACTER C C (CHARWD R 1) )\n", ""},
      {"(FAMILY Caf\xE9)\n", "FAMILY holds the byte 233"},
      {"(CODINGSCHEME A\tB)\n", "CODINGSCHEME holds the byte 9"},
      {"(COMMENT \xE9 (nested) \x01)\n(FAMILY A)\n", ""},
      {"(COMMENT (unclosed)\n", "an unclosed COMMENT"},
      {"(CHARACTER C A (CHARWD R 0.5)\n", "an unclosed (CHARACTER"},
      {"(CHARACTER C A) )\n", "a ) that closes nothing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pl);
    const std::string broken = plpromise::brokenPromise(c.pl);
    if (c.broken.empty()) {
      EXPECT_EQ(broken, "");
    } else {
      EXPECT_EQ(broken.rfind(c.broken, 0), 0u) << broken;
    }
  }
}

// A font whose values lie beyond what a TFM file holds: at 1000 units per em an advance of
// 65535 (65.5 em), bounds of 32767 and -32768, a quad and an x-height of 20 em, an italic angle
// of -89.99 degrees (a slant of 5729.6) and a kern of -32768; and a family name with a Latin-1
// byte and a control byte.
fixture::FontRecipe hostileRecipe() {
  fixture::FontRecipe fontRecipe;
  fontRecipe.head.unitsPerEm = 1000;
  fontRecipe.head.macStyle = 0x0002;  // italic: the angle counts
  fontRecipe.post.angleInteger = -90;
  fontRecipe.post.angleFraction = 655;
  fontRecipe.names = {{0, "Copyright test"}, {1, "API  PHON\xC9TIQUE\x01"}};
  fontRecipe.addGlyph('A', 65535, -32768, 32767);
  fontRecipe.addGlyph('V', 600, 0, 700);
  fontRecipe.addGlyph('M', 20000, 0, 0);
  fontRecipe.addGlyph('x', 500, 0, 20000);
  fontRecipe.kern =
      std::vector<fixture::KernSubtable>{{0x0001, {{1, 2, -32768}, {2, 1, -50}}, {}, std::nullopt}};
  return fontRecipe;
}

// A, V, M and x by their Unicode map only, for the encoding road, and a space of 40 em, whose
// word space gives the font parameters.
Bytes hostileUnicodeFont() {
  fixture::FontRecipe fontRecipe = hostileRecipe();
  fontRecipe.addGlyph(' ', 40000, 0, 0);
  fontRecipe.cmapSubtables = {
      fixture::unicodeFormat4({{' ', 5}, {'A', 1}, {'V', 2}, {'M', 3}, {'x', 4}})};
  return fontRecipe.build();
}

const std::vector<std::string> kHostileLines = {
    "(FAMILY API  PHON?TIQUE?)",
    "  (SLANT R 15.9999990) (SPACE R 0.333334)",
    "  (XHEIGHT R 15.9999990) (QUAD R 15.9999990)",
    "(CHARACTER C A (CHARWD R 15.9999990) (CHARHT R 15.9999990) (CHARDP R 15.9999990) )",
    "(CHARACTER C M (CHARWD R 15.9999990) )",
    "(CHARACTER C V (CHARWD R 0.6000000) (CHARHT R 0.7000000) )",
    "(CHARACTER C x (CHARWD R 0.5000000) (CHARHT R 15.9999990) )",
    "  (KRN C V R -15.9999990)",
    "  (KRN C A R -0.0500000)",
};

// Three values of A, one of M and of x, three font parameters and one kern.
const std::string kHostileWarning =
    "test.ttf: 9 value(s) lie beyond what a TFM file holds (16 times the design size); each is "
    "written as the nearest value it holds.\n";

bool hasLine(const std::string& text, const std::string& line) {
  for (const std::string& each : support::lines(text)) {
    if (each == line) return true;
  }
  return false;
}

void expectPltotfTakes(const std::string& pl) {
  if (support::findProgram("pltotf").empty() || support::findProgram("tftopl").empty()) {
    if (support::inCi()) FAIL() << "pltotf or tftopl is not installed";
    return;
  }
  support::TempDir dir;
  textest::roundTrip(dir, pl);
}

TEST(PlPromise, FamilyAndCodingSchemeBytesOutsidePrintableAsciiBecomeQuestionMarks) {
  for (int byte = 1; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    const char expected = byte < 32 || byte > 126 ? '?' : c == '(' ? '[' : c == ')' ? ']' : c;
    EXPECT_EQ(orvale::plStringByte(c), expected) << byte;
  }
  char family[orvale::kFamilyTextSize];
  orvale::familyText("\xC9t\xC9 (\t\x7F) long enough to be cut", family);
  EXPECT_STREQ(family, "?t? [??] long enoug");  // cut to 19 bytes
}

TEST(PlPromise, ValuesBeyondWhatATfmFileHoldsAreWrittenAsTheNearestItHolds) {
  const Bytes font = hostileRecipe().build();
  for (const std::int16_t kernMode : {orvale::kSortedKerning, orvale::kStreamedKerning}) {
    SCOPED_TRACE(kernMode == orvale::kSortedKerning ? "-kc" : "-kr");
    support::Settings settings;
    settings.quiet = 1;
    settings.kernMode = kernMode;
    const support::Conversion c = support::convert(font, settings);
    ASSERT_EQ(c.result, 0) << c.console;
    EXPECT_EQ(c.console, kHostileWarning);
    for (const std::string& line : kHostileLines) EXPECT_TRUE(hasLine(c.pl, line)) << line;
    EXPECT_EQ(plpromise::brokenPromise(c.pl), "");
    expectPltotfTakes(c.pl);
  }
}

// The encoding file's reader takes printable names only, so the CODINGSCHEME line is one.
TEST(PlPromise, TheEncodingRoadKeepsItToo) {
  std::string text = "/OddEncoding [\n";
  for (int code = 0; code < 256; ++code) {
    const bool named = code == 'A' || code == 'V' || code == 'M' || code == 'x';
    text += named ? "/" + std::string(1, static_cast<char>(code)) + "\n" : "/.notdef\n";
  }
  text += "] def\n";
  static orvale::Encoding encoding;
  ASSERT_EQ(orvale::readEncodingText("odd.enc", text.data(), text.size(), encoding, stderr), 0);
  support::Settings settings;
  settings.quiet = 1;
  settings.encoding = &encoding;
  const support::Conversion c = support::convert(hostileUnicodeFont(), settings);
  ASSERT_EQ(c.result, 0) << c.console;
  // As in the byte road, less the quad, and the space and its stretch besides.
  EXPECT_EQ(c.console,
            "test.ttf: 10 value(s) lie beyond what a TFM file holds (16 times the design size); "
            "each is written as the nearest value it holds.\n");
  EXPECT_TRUE(hasLine(c.pl, "(CODINGSCHEME OddEncoding)")) << c.pl;
  // The word space from the space glyph, each value from the exact space of 40 em; the quad is
  // one em.
  std::vector<std::string> lines = kHostileLines;
  lines[1] = "  (SLANT R 15.9999990) (SPACE R 15.9999990)";
  lines[2] = "  (XHEIGHT R 15.9999990) (QUAD R 1.0000000)";
  lines.push_back("  (STRETCH R 15.9999990) (SHRINK R 13.3333333)");
  lines.push_back("  (EXTRASPACE R 13.3333333) )");
  for (const std::string& line : lines) EXPECT_TRUE(hasLine(c.pl, line)) << line;
  EXPECT_EQ(plpromise::brokenPromise(c.pl), "");
  expectPltotfTakes(c.pl);
}

}  // namespace
