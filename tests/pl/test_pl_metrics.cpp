// The PL header, the font parameters, the character entries and the notation of codes, written
// from a job filled by hand.
#include <gtest/gtest.h>

#include <cctype>
#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

#include "base/font_job.h"
#include "base/settings.h"
#include "pl/metrics.h"
#include "pl/pl_text.h"
#include "support.h"

namespace {

using Lines = std::vector<std::string>;

// A job as the readers leave it for an upright 2048-unit font with no mapped code; the PL text
// written into it can be read back, under settings of its own.
class PlJob {
 public:
  // The job starts zeroed, which gives the upright angle and an fsSelection of 0. The codes are
  // then put through unmapCode one by one, so that a test maps just the characters it names.
  PlJob() : output_(std::tmpfile()) {
    job.settings = &settings;
    job.output = output_;
    job.unitsPerEm = 2048;
    job.usWeightClass = 400;
    job.usWidthClass = 5;
    for (int code = 0; code < orvale::kCodeCount; ++code) orvale::unmapCode(job, code);
  }
  ~PlJob() { std::fclose(output_); }
  // The job points at the settings inside this same object and the destructor closes the stream. A
  // copy would keep pointing at the first object's settings and close its stream again. Deleting
  // the copy operations also rules out moving.
  PlJob(const PlJob&) = delete;
  PlJob& operator=(const PlJob&) = delete;

  // The last argument of mapCode is the same for every code; the tests tell characters apart by
  // the width and the extents set here per code.
  void map(int code, std::uint16_t advanceWidth, std::int16_t yMin, std::int16_t yMax) {
    orvale::mapCode(job, code, 1);
    job.advanceWidth[code] = advanceWidth;
    job.yMin[code] = yMin;
    job.yMax[code] = yMax;
  }

  // Each call runs writePlMetrics anew on the same stream, so a test calls write() or lines() once
  // per PlJob, after all its settings are in place.
  std::string write() {
    orvale::writePlMetrics(job);
    return support::readAll(output_);
  }

  Lines lines() { return support::lines(write()); }

  orvale::Settings settings;
  orvale::FontJob job{};

 private:
  std::FILE* output_;
};

// The example font: 2048 units, weight 400, width 5, upright, x of height 1082, M of width 1821,
// with the entries of A and g.
void exampleFont(PlJob& pl) {
  // The codes are mapped out of order on purpose of nothing but convenience: the entries come out
  // by ascending code, A (65), M (77), g (103), x (120).
  pl.map('A', 1366, 0, 1409);
  pl.map('g', 1139, -431, 1082);
  pl.map('x', 1000, 0, 1082);
  pl.map('M', 1821, 0, 1409);
}

TEST(PlMetrics, WorkedExample) {
  // Lengths are font units divided by unitsPerEm: the depth of g is 431 / 2048 = 0.2104492.
  // XHEIGHT is the yMax of x, 1082 / 2048, and QUAD is the advance width of M, 1821 / 2048. A, M
  // and x have yMin 0 and so no CHARDP.
  PlJob pl;
  exampleFont(pl);
  EXPECT_EQ(pl.write(),
            "(CHECKSUM H 0)\n"
            "(DESIGNSIZE R 10.0000000)\n"
            "(FACE F MRR)\n"
            "(FONTDIMEN\n"
            "  (SLANT R -0.0000000) (SPACE R 0.333334)\n"
            "  (STRETCH R 0.1666667) (SHRINK R 0.111112)\n"
            "  (XHEIGHT R 0.5283203) (QUAD R 0.8891602)\n"
            "  (EXTRASPACE R 0.111112) )\n"
            "(CHARACTER C A (CHARWD R 0.6669922) (CHARHT R 0.6879883) )\n"
            "(CHARACTER C M (CHARWD R 0.8891602) (CHARHT R 0.6879883) )\n"
            "(CHARACTER C g (CHARWD R 0.5561523) (CHARHT R 0.5283203) (CHARDP R 0.2104492) )\n"
            "(CHARACTER C x (CHARWD R 0.4882812) (CHARHT R 0.5283203) )\n");
}

// Adjustments count in thousandths: 10 raises the height of A from 0.6879883 to 0.6979883, and 5
// raises the depth of g from 0.2104492 to 0.2154492. A has no depth, so the depth adjustment does
// not give it one.
TEST(PlMetrics, WorkedExampleWithHeightAndDepthAdjustments) {
  struct Case {
    std::int16_t heightAdjust;
    std::int16_t depthAdjust;
    std::string lineOfA;
    std::string lineOfG;
  };
  const std::vector<Case> cases = {
      {10, 0, "(CHARACTER C A (CHARWD R 0.6669922) (CHARHT R 0.6979883) )",
       "(CHARACTER C g (CHARWD R 0.5561523) (CHARHT R 0.5383203) (CHARDP R 0.2104492) )"},
      {0, 5, "(CHARACTER C A (CHARWD R 0.6669922) (CHARHT R 0.6879883) )",
       "(CHARACTER C g (CHARWD R 0.5561523) (CHARHT R 0.5283203) (CHARDP R 0.2154492) )"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "-a " << c.heightAdjust << " -d " << c.depthAdjust);
    PlJob pl;
    exampleFont(pl);
    pl.settings.heightAdjust = c.heightAdjust;
    pl.settings.depthAdjust = c.depthAdjust;
    const Lines lines = pl.lines();
    ASSERT_EQ(lines.size(), 12u);
    // The adjustments leave the font parameters alone.
    EXPECT_EQ(lines[6], "  (XHEIGHT R 0.5283203) (QUAD R 0.8891602)");
    EXPECT_EQ(lines[8], c.lineOfA);
    EXPECT_EQ(lines[10], c.lineOfG);
  }
}

TEST(PlMetrics, SlantIsTheTangentOfTheNegatedAngle) {
  struct Case {
    std::int16_t integerPart;
    std::uint16_t fraction;
    std::string line;
  };
  const std::vector<Case> cases = {
      {-12, 0, "  (SLANT R 0.2125566) (SPACE R 0.333334)"},
      {-13, 0x8000, "  (SLANT R 0.2216947) (SPACE R 0.333334)"},
      {0, 0, "  (SLANT R -0.0000000) (SPACE R 0.333334)"},
      {12, 0, "  (SLANT R -0.2125566) (SPACE R 0.333334)"},
      {-45, 0, "  (SLANT R 1.0000000) (SPACE R 0.333334)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    PlJob pl;
    pl.job.italicAngle = orvale::Fixed{c.integerPart, c.fraction};
    const Lines lines = pl.lines();
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[4], c.line);
  }
}

// Without a usable x the height is half of unitsPerEm in whole units: 2047 gives 1023 / 2047 =
// 0.4997557, and 1 gives 0. A negative yMax of x also leads to this fallback, but a yMax of 0 is
// kept. QUAD falls back to 1 only when M is unmapped; a mapped M of width 0 gives 0.
TEST(PlMetrics, XHeightAndQuadWithTheirFallbacks) {
  struct Case {
    std::string name;
    std::uint16_t unitsPerEm;
    bool xMapped;
    std::int16_t xYMax;
    bool mMapped;
    std::uint16_t mAdvanceWidth;
    std::string line;
  };
  const std::vector<Case> cases = {
      {"no x, no M, 2048", 2048, false, 0, false, 0, "  (XHEIGHT R 0.5000000) (QUAD R 1.0000000)"},
      {"no x, no M, 1000", 1000, false, 0, false, 0, "  (XHEIGHT R 0.5000000) (QUAD R 1.0000000)"},
      {"no x, no M, 2047", 2047, false, 0, false, 0, "  (XHEIGHT R 0.4997557) (QUAD R 1.0000000)"},
      {"no x, no M, 1 unit", 1, false, 0, false, 0, "  (XHEIGHT R 0.0000000) (QUAD R 1.0000000)"},
      {"x below the baseline", 2048, true, -5, false, 0,
       "  (XHEIGHT R 0.5000000) (QUAD R 1.0000000)"},
      {"x below the baseline, 2047", 2047, true, -1, false, 0,
       "  (XHEIGHT R 0.4997557) (QUAD R 1.0000000)"},
      {"x of height 0", 2048, true, 0, false, 0, "  (XHEIGHT R 0.0000000) (QUAD R 1.0000000)"},
      {"x and M", 2048, true, 1082, true, 1821, "  (XHEIGHT R 0.5283203) (QUAD R 0.8891602)"},
      {"tallest x", 2048, true, 32767, true, 0, "  (XHEIGHT R 15.9995117) (QUAD R 0.0000000)"},
      // 19.53 em: beyond what a TFM file holds, so the most it holds.
      {"wide M", 2048, false, 0, true, 40000, "  (XHEIGHT R 0.5000000) (QUAD R 15.9999990)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlJob pl;
    pl.job.unitsPerEm = c.unitsPerEm;
    // The x height is read from yMax and the quad from the advance width, so the width 500 given
    // to x and the zero extents given to M do not show in the line compared.
    if (c.xMapped) pl.map('x', 500, 0, c.xYMax);
    if (c.mMapped) pl.map('M', c.mAdvanceWidth, 0, 0);
    const Lines lines = pl.lines();
    ASSERT_GE(lines.size(), 7u);
    EXPECT_EQ(lines[6], c.line);
  }
}

// The letters stand for weight, slope and width. Weights from 100 on are divided by 100 without
// rounding, so 399 becomes 3 (L) and 699 becomes 6 (M), while 99 stays 99 and gives B. Up to 3 is
// L, 4 to 6 is M, above that B. Width uses the same bounds for C, R and E; 500 gives E, where a
// division would have made it 5 and R.
TEST(PlMetrics, FaceCodeLetters) {
  struct Case {
    std::uint16_t usWeightClass;
    std::uint16_t usWidthClass;
    std::uint16_t fsSelection;
    std::string line;
  };
  const std::vector<Case> cases = {
      // Weight on the old scale 1 to 9, and values below 100 as they are.
      {0, 5, 0, "(FACE F LRR)"},
      {1, 5, 0, "(FACE F LRR)"},
      {2, 5, 0, "(FACE F LRR)"},
      {3, 5, 0, "(FACE F LRR)"},
      {4, 5, 0, "(FACE F MRR)"},
      {5, 5, 0, "(FACE F MRR)"},
      {6, 5, 0, "(FACE F MRR)"},
      {7, 5, 0, "(FACE F BRR)"},
      {8, 5, 0, "(FACE F BRR)"},
      {9, 5, 0, "(FACE F BRR)"},
      {99, 5, 0, "(FACE F BRR)"},
      // Weight on the scale 100 to 900, divided by 100.
      {100, 5, 0, "(FACE F LRR)"},
      {200, 5, 0, "(FACE F LRR)"},
      {300, 5, 0, "(FACE F LRR)"},
      {399, 5, 0, "(FACE F LRR)"},
      {400, 5, 0, "(FACE F MRR)"},
      {500, 5, 0, "(FACE F MRR)"},
      {600, 5, 0, "(FACE F MRR)"},
      {699, 5, 0, "(FACE F MRR)"},
      {700, 5, 0, "(FACE F BRR)"},
      {800, 5, 0, "(FACE F BRR)"},
      {900, 5, 0, "(FACE F BRR)"},
      {1000, 5, 0, "(FACE F BRR)"},
      {65535, 5, 0, "(FACE F BRR)"},
      // Width classes, never divided.
      {400, 0, 0, "(FACE F MRC)"},
      {400, 1, 0, "(FACE F MRC)"},
      {400, 2, 0, "(FACE F MRC)"},
      {400, 3, 0, "(FACE F MRC)"},
      {400, 4, 0, "(FACE F MRR)"},
      {400, 6, 0, "(FACE F MRR)"},
      {400, 7, 0, "(FACE F MRE)"},
      {400, 8, 0, "(FACE F MRE)"},
      {400, 9, 0, "(FACE F MRE)"},
      {400, 500, 0, "(FACE F MRE)"},
      // Bit 0 of fsSelection alone decides the slope letter.
      {400, 5, 0x0001, "(FACE F MIR)"},
      {400, 5, 0x0021, "(FACE F MIR)"},
      {400, 5, 0x0040, "(FACE F MRR)"},
      {400, 5, 0xFFFE, "(FACE F MRR)"},
      {400, 5, 0xFFFF, "(FACE F MIR)"},
      {700, 3, 0x0001, "(FACE F BIC)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.usWeightClass << " " << c.usWidthClass << " " << c.fsSelection);
    PlJob pl;
    pl.job.usWeightClass = c.usWeightClass;
    pl.job.usWidthClass = c.usWidthClass;
    pl.job.fsSelection = c.fsSelection;
    const Lines lines = pl.lines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[2], c.line);
  }
  // An italic angle without bit 0 gives no I; macStyle plays no part.
  PlJob pl;
  // The constructor's weight 400 and width 5 account for M and R; fsSelection is still 0, so the
  // slope letter stays R.
  pl.job.italicAngle = orvale::Fixed{-12, 0};
  pl.job.macStyle = 0x0002;
  EXPECT_EQ(pl.lines().at(2), "(FACE F MRR)");
}

TEST(PlMetrics, DesignSizeIsWrittenUnchanged) {
  struct Case {
    double designSize;
    std::string line;
  };
  const std::vector<Case> cases = {
      {10.0, "(DESIGNSIZE R 10.0000000)"},
      {12.0, "(DESIGNSIZE R 12.0000000)"},
      {1.0, "(DESIGNSIZE R 1.0000000)"},
      {32.767, "(DESIGNSIZE R 32.7670000)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    PlJob pl;
    pl.settings.designSize = c.designSize;
    // at() throws when the line is missing, which fails the test instead of reading past the end.
    EXPECT_EQ(pl.lines().at(1), c.line);
  }
}

TEST(CharCodeText, EveryCodeFollowsTheRule) {
  // The answer of isspace depends on the locale, so it is fixed before the expected texts are
  // built from it.
  ASSERT_NE(std::setlocale(LC_CTYPE, "C"), nullptr);
  for (int code = 0; code < 256; ++code) {
    SCOPED_TRACE(code);
    // Parentheses delimit the lists of a PL file and a blank separates its words, so these
    // characters have to be written as numbers, although they are printable.
    const bool hex =
        code < 32 || code > 126 || std::isspace(code) != 0 || code == '(' || code == ')';
    char expected[16];
    if (hex) {
      std::snprintf(expected, sizeof expected, "H %02X", static_cast<unsigned>(code));
    } else {
      std::snprintf(expected, sizeof expected, "C %c", static_cast<char>(code));
    }
    // The longest notation, such as H FF, takes four characters and a terminator. The last three
    // of the eight bytes must therefore keep their filling.
    char text[8] = {'#', '#', '#', '#', '#', '#', '#', '#'};
    orvale::charCodeText(code, text);
    EXPECT_STREQ(text, expected);
    EXPECT_EQ(std::string(text + 5, 3), "###");  // nothing beyond the five bytes
  }
}

TEST(CharCodeText, NotationExamples) {
  struct Case {
    int code;
    std::string text;
  };
  // The codes sit on both sides of each change of notation: 31, 32 and 33 at the lower end, 126
  // and 127 at the upper end, and the two parentheses in between.
  const std::vector<Case> cases = {
      {0, "H 00"},   {9, "H 09"},   {31, "H 1F"},  {32, "H 20"},  {33, "C !"},   {40, "H 28"},
      {41, "H 29"},  {48, "C 0"},   {65, "C A"},   {91, "C ["},   {93, "C ]"},   {126, "C ~"},
      {127, "H 7F"}, {128, "H 80"}, {200, "H C8"}, {233, "H E9"}, {255, "H FF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    char text[orvale::kCharCodeTextSize];
    orvale::charCodeText(c.code, text);
    EXPECT_EQ(std::string(text), c.text);
    std::FILE* stream = std::tmpfile();
    orvale::writeCharCode(c.code, stream);
    // Writing twice shows that no terminator or separator gets into the stream; 65 must give C AC
    // A.
    orvale::writeCharCode(c.code, stream);
    // A stream open for both needs a repositioning call between writing and reading.
    std::rewind(stream);
    char written[32] = {};
    // The byte count, not a terminator, sets the length compared, so a stray zero byte in the
    // output would be noticed.
    const std::size_t got = std::fread(written, 1, sizeof written - 1, stream);
    std::fclose(stream);
    EXPECT_EQ(std::string(written, got), c.text + c.text);
  }
}

// The height piece depends on yMax being above 0 and the depth piece on yMin being below 0, both
// before any adjustment. With yMax 1024 and -500 the height is 0.5 - 0.5 = 0 and the piece is
// still written. Results are held within 15.9999990 on either side: yMax 1 with -32768 gives about
// -32.77 and is written as -15.9999990. The depth of yMin -32768 is 16 and is cut in the same way.
TEST(PlMetrics, CharacterEntries) {
  struct Case {
    std::string name;
    std::uint16_t advanceWidth;
    std::int16_t yMin;
    std::int16_t yMax;
    std::int16_t heightAdjust;
    std::int16_t depthAdjust;
    std::string line;
  };
  const std::vector<Case> cases = {
      // 19.53 em (signed, it would be -12.47), beyond what a TFM file holds: the most it holds.
      {"advance width 40000 is unsigned", 40000, 0, 0, 0, 0,
       "(CHARACTER C A (CHARWD R 15.9999990) )"},
      {"advance width 65535", 65535, 0, 0, 0, 0, "(CHARACTER C A (CHARWD R 15.9999990) )"},
      {"advance width 32767, the largest within", 32767, 0, 0, 0, 0,
       "(CHARACTER C A (CHARWD R 15.9995117) )"},
      {"advance width 0", 0, 0, 0, 0, 0, "(CHARACTER C A (CHARWD R 0.0000000) )"},
      {"yMin -32768", 1366, -32768, 1409, 0, 0,
       "(CHARACTER C A (CHARWD R 0.6669922) (CHARHT R 0.6879883) (CHARDP R 15.9999990) )"},
      {"yMax 32767", 1366, -1, 32767, 0, 0,
       "(CHARACTER C A (CHARWD R 0.6669922) (CHARHT R 15.9995117) (CHARDP R 0.0004883) )"},
      {"no height or depth piece, also with -a and -d", 1366, 0, 0, 10, 5,
       "(CHARACTER C A (CHARWD R 0.6669922) )"},
      {"glyph above the baseline only, with -a and -d", 1366, 5, 700, 10, 5,
       "(CHARACTER C A (CHARWD R 0.6669922) (CHARHT R 0.3517969) )"},
      {"glyph below the baseline only, with -a and -d", 1366, -700, -5, 10, 5,
       "(CHARACTER C A (CHARWD R 0.6669922) (CHARDP R 0.3467969) )"},
      {"large negative -a", 1366, 0, 1409, -1000, 0,
       "(CHARACTER C A (CHARWD R 0.6669922) (CHARHT R -0.3120117) )"},
      {"most negative -a", 1366, 0, 1, -32768, 0,
       "(CHARACTER C A (CHARWD R 0.6669922) (CHARHT R -15.9999990) )"},
      {"-a down to 0", 1366, 0, 1024, -500, 0,
       "(CHARACTER C A (CHARWD R 0.6669922) (CHARHT R 0.0000000) )"},
      {"large negative -d", 1139, -431, 1082, 0, -1000,
       "(CHARACTER C A (CHARWD R 0.5561523) (CHARHT R 0.5283203) (CHARDP R -0.7895508) )"},
      {"largest -d", 1139, -1, 0, 0, 32767,
       "(CHARACTER C A (CHARWD R 0.5561523) (CHARDP R 15.9999990) )"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlJob pl;
    pl.settings.heightAdjust = c.heightAdjust;
    pl.settings.depthAdjust = c.depthAdjust;
    pl.map('A', c.advanceWidth, c.yMin, c.yMax);
    const Lines lines = pl.lines();
    // The eight header lines and the single entry of A; the entry is therefore the last line.
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[8], c.line);
  }
}

// charCount is an exclusive upper bound on the codes written: with 128, code 127 is the last one,
// and the mapped codes 128 and 200 are left out without any other change to the entries.
TEST(PlMetrics, SevenBitCodesDropCodesFrom128On) {
  for (const std::int16_t charCount : {std::int16_t{128}, std::int16_t{256}}) {
    SCOPED_TRACE(charCount);
    PlJob pl;
    pl.settings.charCount = charCount;
    pl.map(127, 1024, 0, 0);
    pl.map(128, 1024, 0, 0);
    pl.map(200, 1024, 0, 0);
    Lines expected = {"(CHARACTER H 7F (CHARWD R 0.5000000) )"};
    if (charCount == 256) {
      expected.push_back("(CHARACTER H 80 (CHARWD R 0.5000000) )");
      expected.push_back("(CHARACTER H C8 (CHARWD R 0.5000000) )");
    }
    const Lines lines = pl.lines();
    // The range below starts eight lines in, which is valid only if the header is complete.
    ASSERT_GE(lines.size(), 8u);
    EXPECT_EQ(Lines(lines.begin() + 8, lines.end()), expected);
  }
}

// The column heading depends on infoLevel and not on there being a character, so it ends the text
// of an empty font at level 10.
TEST(PlMetrics, FontWithNoMappedCodeAndTheColumnHeading) {
  struct Case {
    std::int16_t infoLevel;
    std::string text;
  };
  const std::string header =
      "(CHECKSUM H 0)\n"
      "(DESIGNSIZE R 10.0000000)\n"
      "(FACE F MRR)\n"
      "(FONTDIMEN\n"
      "  (SLANT R -0.0000000) (SPACE R 0.333334)\n"
      "  (STRETCH R 0.1666667) (SHRINK R 0.111112)\n"
      "  (XHEIGHT R 0.5000000) (QUAD R 1.0000000)\n"
      "  (EXTRASPACE R 0.111112) )\n";
  const std::vector<Case> cases = {
      {0, header},
      {10, header + "(COMMENT WIDTH HEIGHT DEPTH ITALIC)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.infoLevel);
    PlJob pl;
    pl.settings.infoLevel = c.infoLevel;
    EXPECT_EQ(pl.write(), c.text);

    // Mapping the blank leaves the header as it was, since only x and M feed it. The entry follows
    // directly after the heading, with 512 / 2048 = 0.25 as its width.
    PlJob mapped;
    mapped.settings.infoLevel = c.infoLevel;
    mapped.map(' ', 512, 0, 0);
    EXPECT_EQ(mapped.write(), c.text + "(CHARACTER H 20 (CHARWD R 0.2500000) )\n");
  }
}

// The same through a whole conversion: a character map that maps nothing.
TEST(PlMetrics, ConversionOfAFontThatMapsNoCode) {
  fixture::FontRecipe fontRecipe;
  support::Settings settings;
  settings.infoLevel = 10;
  const support::Conversion c = support::convert(fontRecipe.build(), settings);
  ASSERT_EQ(c.result, 0) << c.console;
  const Lines lines = support::lines(c.pl);
  ASSERT_GE(lines.size(), 9u);
  // The lines are counted from the end because level 10 puts comments from the table readers ahead
  // of the header. Ending on the heading also shows that no character entry or anything else
  // follows.
  EXPECT_EQ(Lines(lines.end() - 9, lines.end()),
            (Lines{"(CHECKSUM H 0)", "(DESIGNSIZE R 10.0000000)", "(FACE F MRR)", "(FONTDIMEN",
                   "  (SLANT R -0.0000000) (SPACE R 0.333334)",
                   "  (STRETCH R 0.1666667) (SHRINK R 0.111112)",
                   "  (XHEIGHT R 0.5000000) (QUAD R 1.0000000)", "  (EXTRASPACE R 0.111112) )",
                   "(COMMENT WIDTH HEIGHT DEPTH ITALIC)"}));
}

}  // namespace
