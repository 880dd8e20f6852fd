// CFF fonts built from plain values: accented glyphs, CID-keyed fonts with their Font DICTs and
// FDSelect, and glyph names from each charset form.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "cff_builder.h"
#include "cff_checks.h"
#include "cff_test_names.h"
#include "outline/cff.h"
#include "support.h"

namespace {

// --- accented glyphs (endchar with four arguments) ----------------------------------------------

// .notdef, A, acute, and glyph 3 built from them; the charset names them.
CffRecipe accentedFont(const Tokens& accented) {
  CffRecipe recipe;
  // The default width is 500 and the nominal one 600: a charstring that gives a width has it added
  // to 600, one that gives none gets 500.
  recipe.privateDict = PrivateRecipe{Operand(500), Operand(600), {}, {}};
  // A runs from (0, 0) over (300, 700) to (600, 0) and acute from (0, 0) to (100, 150), so
  // composed bounds can be worked out by hand.
  recipe.charStrings = {
      charstring({"endchar"}),
      charstring({0, 0, "rmoveto", 300, 700, "rlineto", 300, -700, "rlineto", "endchar"}),
      charstring({0, 0, "rmoveto", 100, 150, "rlineto", "endchar"}),
      charstring(accented),
  };
  // Format 0 lists SIDs from glyph 1 on, since .notdef is implied. Composing needs these entries:
  // a code leads through the standard encoding to a SID, and the charset must hold a glyph with
  // that SID.
  recipe.charset =
      fixture::cff::charsetFormat0({standardSid("A"), standardSid("acute"), standardSid("Aacute")});
  return recipe;
}

TEST(CffSeac, EndcharWithFourArgumentsComposesBaseAndAccent) {
  // In the standard encoding, A is 65 and acute is 0302.
  ASSERT_EQ(orvale::kCffStandardEncoding[65], standardSid("A"));
  ASSERT_EQ(orvale::kCffStandardEncoding[0302], standardSid("acute"));
  // The extra operand in front is the width: 600 + 77 = 677. A covers (0, 0) to (600, 700) and the
  // moved accent (250, 720) to (350, 870), so the union ends at (600, 870).
  const Result result =
      boundsOf(buildCff(accentedFont({77, 250, 720, 65, 0302, "endchar"})).bytes, 3);
  ASSERT_EQ(result.status, CffStatus::ok);
  EXPECT_EQ(boundsOf(result), (Whole{0, 0, 600, 870}));  // the accent at (250, 720)
  EXPECT_DOUBLE_EQ(result.bounds.width, 677);
  // Without a width, the default one.
  const Result plain = boundsOf(buildCff(accentedFont({-20, -30, 65, 0302, "endchar"})).bytes, 3);
  ASSERT_EQ(plain.status, CffStatus::ok);
  // The accent now covers (-20, -30) to (80, 120), so it extends A's box only to the left and
  // below.
  EXPECT_EQ(boundsOf(plain), (Whole{-20, -30, 600, 700}));
  EXPECT_DOUBLE_EQ(plain.bounds.width, 500);
}

TEST(CffSeac, MissingOrAccentedPartsFail) {
  // grave (0301) is not in the charset; code 0 is not in the standard encoding.
  EXPECT_EQ(boundsOf(buildCff(accentedFont({0, 0, 65, 0301, "endchar"})).bytes, 3).status,
            CffStatus::seacBad);
  EXPECT_EQ(boundsOf(buildCff(accentedFont({0, 0, 0, 0302, "endchar"})).bytes, 3).status,
            CffStatus::seacBad);
  // Codes run from 0 to 255, so 256 has no entry in the encoding.
  EXPECT_EQ(boundsOf(buildCff(accentedFont({0, 0, 65, 256, "endchar"})).bytes, 3).status,
            CffStatus::seacBad);
  // A part that is accented itself.
  CffRecipe nested = accentedFont({0, 0, 65, 0302, "endchar"});
  // Glyph 2 becomes A with A as its accent, and both of those exist. What fails is that glyph 3
  // uses a composed glyph as its own accent.
  nested.charStrings[2] = charstring({0, 0, 65, 65, "endchar"});
  EXPECT_EQ(boundsOf(buildCff(nested).bytes, 3).status, CffStatus::seacBad);
}

// --- CID-keyed fonts ----------------------------------------------------------------------------

// Glyphs 1 and 2 run the same charstring, calling local subroutine 0, which draws up in FD 0 and
// across in FD 1.
CffRecipe cidFont(const Bytes& fdSelect) {
  CffRecipe recipe;
  recipe.cidKeyed = true;
  // A CID-keyed font keeps its Private DICTs in the Font DICTs, so the top one is left out.
  recipe.privateDict = std::nullopt;
  // With fewer than 1240 subroutines the bias is 107, so -107 calls number 0. The moveto fixes the
  // start at (10, 20); the line's direction depends only on whose subroutine 0 runs.
  const Bytes glyph = charstring({10, 20, "rmoveto", -107, "callsubr", "endchar"});
  recipe.charStrings = {charstring({"endchar"}), glyph, glyph};
  recipe.charset = fixture::cff::charsetFormat2({{100, 1}});  // CIDs 100 and 101
  FontDictRecipe up;
  up.privateDict = PrivateRecipe{};
  // From (10, 20) this ends at (10, 120), while the one in FD 1 ends at (110, 20). The boxes
  // differ in shape, so a glyph given the wrong FD shows at once.
  up.privateDict->subrs = {charstring({0, 100, "rlineto", "return"})};
  FontDictRecipe across;
  across.privateDict = PrivateRecipe{};
  across.privateDict->subrs = {charstring({100, 0, "rlineto", "return"})};
  // The order matters: FDSelect refers to these by index, 0 for up and 1 for across.
  recipe.fdArray = {up, across};
  recipe.fdSelect = fdSelect;
  return recipe;
}

TEST(CffCid, EachGlyphUsesItsFontDictsSubroutinesAndMatrix) {
  struct Case {
    const char* name;
    // nullopt leaves FontMatrix out of that DICT, which is not the same as writing an identity
    // matrix: with none in either DICT the default scale of 0.001 applies.
    std::optional<std::vector<Operand>> top, fd0, fd1;
    Whole glyph1, glyph2;
  };
  const std::vector<Operand> half = {real("0.0005"), 0, 0, real("0.0005"), 0, 0};
  const std::vector<Operand> identity = {1, 0, 0, 1, 0, 0};
  const std::vector<Operand> twice = {real("0.002"), 0, 0, real("0.002"), 0, 0};
  const std::vector<Operand> milli = {real("0.001"), 0, 0, real("0.001"), 0, 0};
  // In the last case FD 0 scales by 0.002 and the top by 0.5, together 0.001, and the top's offset
  // becomes 10 and 20 units at 1000 per em. So (10, 20) maps to (20, 40) and (10, 120) to (20,
  // 140). Applying the top's matrix first would shrink its offset by 0.002 and give other bounds.
  const std::vector<Case> cases = {
      {"no matrix anywhere: the default",
       std::nullopt,
       std::nullopt,
       std::nullopt,
       {10, 20, 10, 120},
       {10, 20, 110, 20}},
      {"an FD's own matrix", std::nullopt, std::nullopt, half, {10, 20, 10, 120}, {5, 10, 55, 10}},
      {"the top's matrix alone",
       twice,
       std::nullopt,
       std::nullopt,
       {20, 40, 20, 240},
       {20, 40, 220, 40}},
      {"the FD's, then the top's", identity, milli, half, {10, 20, 10, 120}, {5, 10, 55, 10}},
      {"scale in the FD, offset in the top",
       std::vector<Operand>{real("0.5"), 0, 0, real("0.5"), real("0.01"), real("0.02")},
       std::vector<Operand>{real("0.002"), 0, 0, real("0.002"), 0, 0},
       milli,
       {20, 40, 20, 140},
       {15, 30, 65, 30}},
  };
  // Both formats state the same map, glyphs 0 and 1 to FD 0 and glyph 2 to FD 1. In format 3 the
  // ranges start at 0 and 2, and the sentinel 3 closes the last one.
  for (const Bytes& fdSelect : {fixture::cff::fdSelectFormat0({0, 0, 1}),
                                fixture::cff::fdSelectFormat3({{0, 0}, {2, 1}}, 3)}) {
    for (const Case& c : cases) {
      CffRecipe recipe = cidFont(fdSelect);
      recipe.fontMatrix = c.top;
      recipe.fdArray[0].fontMatrix = c.fd0;
      recipe.fdArray[1].fontMatrix = c.fd1;
      const Bytes table = buildCff(recipe).bytes;
      const Result first = boundsOf(table, 1);
      const Result second = boundsOf(table, 2);
      ASSERT_EQ(first.status, CffStatus::ok) << c.name;
      ASSERT_EQ(second.status, CffStatus::ok) << c.name;
      EXPECT_EQ(boundsOf(first), c.glyph1) << c.name;
      EXPECT_EQ(boundsOf(second), c.glyph2) << c.name;
    }
  }
}

TEST(CffCid, GlyphsHaveCidsNotNames) {
  // The table has to stay alive until the last call on the font: the calls after openCff get only
  // the font and read through this view.
  MemoryTable memory(buildCff(cidFont(fixture::cff::fdSelectFormat0({0, 0, 1}))).bytes);
  orvale::CffFont& font = sharedFont();
  ASSERT_EQ(orvale::openCff(memory.view(), font), CffStatus::ok);
  EXPECT_TRUE(font.cidKeyed);
  std::uint16_t cid = 0;
  // In a CID-keyed font the charset holds CIDs, so the SID call returns one. The range starts with
  // 100 at glyph 1, which gives 101 for glyph 2.
  ASSERT_EQ(orvale::cffGlyphSid(font, 2, cid), CffStatus::ok);
  EXPECT_EQ(cid, 101);
  char name[32];
  std::size_t length = 0;
  EXPECT_EQ(orvale::cffGlyphName(font, 1, name, sizeof name, length), CffStatus::noNames);
  std::uint16_t glyph = 0;
  // The lookup reports that the font has no names at all, not that this one was not found.
  EXPECT_EQ(orvale::cffFindGlyph(font, "A", 1, glyph), CffStatus::noNames);
}

TEST(CffCid, FdSelectFaults) {
  struct Case {
    const char* name;
    Bytes fdSelect;
  };
  // The font has three glyphs and two FDs. Format 3 therefore needs a first range at glyph 0,
  // rising starts, FD indexes below 2 and a sentinel of 3; each of its cases breaks one of these,
  // and opening the font already fails.
  const std::vector<Case> cases = {
      {"format 3 names a third FD", fixture::cff::fdSelectFormat3({{0, 0}, {2, 2}}, 3)},
      {"format 3 starts past glyph 0", fixture::cff::fdSelectFormat3({{1, 0}}, 3)},
      {"format 3 ranges go backwards", fixture::cff::fdSelectFormat3({{0, 0}, {2, 1}, {1, 0}}, 3)},
      {"format 3 sentinel short of the glyphs", fixture::cff::fdSelectFormat3({{0, 0}}, 2)},
      {"format 3 without ranges", fixture::cff::fdSelectFormat3({}, 3)},
      {"format 2", Bytes{2, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(openStatus(buildCff(cidFont(c.fdSelect)).bytes), CffStatus::fdSelectBad) << c.name;
  }
  // Format 0 is checked glyph by glyph.
  const Bytes table = buildCff(cidFont(fixture::cff::fdSelectFormat0({0, 0, 2}))).bytes;
  // The index 2 given to glyph 2 names no FD, yet the font opens and glyph 1 still has its bounds;
  // the fault shows only when glyph 2 is read.
  EXPECT_EQ(boundsOf(table, 1).status, CffStatus::ok);
  EXPECT_EQ(boundsOf(table, 2).status, CffStatus::fdSelectBad);
  // An FDSelect outside the table.
  CffRecipe recipe = cidFont(fixture::cff::fdSelectFormat0({0, 0, 1}));
  // Operator 12 37 is FDSelect; its offset of ten million lies far beyond the end of this small
  // table.
  recipe.extraTop = {{{longInteger(10000000)}, kEscaped | 37}};
  EXPECT_EQ(openStatus(buildCff(recipe).bytes), CffStatus::fdSelectBad);
}

TEST(CffCid, FdArrayFaults) {
  CffRecipe empty = cidFont(fixture::cff::fdSelectFormat0({0, 0, 0}));
  empty.fdArray.clear();
  EXPECT_EQ(openStatus(buildCff(empty).bytes), CffStatus::fdArrayBad);

  CffRecipe withoutFdArray;  // ROS but no FDArray
  // The recipe is not marked as CID-keyed, so ROS (operator 12 30) comes in as an extra entry.
  // That operator alone makes the reader require an FDArray.
  withoutFdArray.extraTop = {{{391, 392, 0}, kEscaped | 30}};
  EXPECT_EQ(openStatus(buildCff(withoutFdArray).bytes), CffStatus::fdArrayBad);

  CffRecipe many = cidFont(fixture::cff::fdSelectFormat0({0, 0, 0}));
  // An FD index in FDSelect formats 0 and 3 is one byte, so at most 256 Font DICTs can be
  // addressed. Here 257 is refused and 256, just below, is accepted.
  many.fdArray.resize(257);
  EXPECT_EQ(openStatus(buildCff(many).bytes), CffStatus::tooManyFontDicts);
  many.fdArray.resize(256);
  EXPECT_EQ(openStatus(buildCff(many).bytes), CffStatus::ok);
}

// --- names --------------------------------------------------------------------------------------

std::vector<std::string> glyphNames(const CffRecipe& recipe) {
  MemoryTable memory(buildCff(recipe).bytes);
  orvale::CffFont& font = sharedFont();
  std::vector<std::string> names;
  // EXPECT is used since ASSERT can only stand in functions that return void.
  EXPECT_EQ(orvale::openCff(memory.view(), font), CffStatus::ok);
  for (unsigned g = 0; g < font.glyphCount; ++g) {
    char name[orvale::kCffNameMax + 1];
    std::size_t length = 0;
    const CffStatus status =
        orvale::cffGlyphName(font, static_cast<std::uint16_t>(g), name, sizeof name, length);
    // A failed glyph puts its status text in the list in place of a name, so a comparison shows
    // which glyph failed and why.
    names.push_back(status == CffStatus::ok ? std::string(name, length)
                                            : orvale::cffStatusText(status));
  }
  return names;
}

CffRecipe namedFont(int glyphs) {
  CffRecipe recipe;
  recipe.strings = {"one.alt", "two.alt", "three.alt"};
  recipe.charStrings.assign(static_cast<std::size_t>(glyphs), charstring({"endchar"}));
  return recipe;
}

TEST(CffNames, FromEachCharsetForm) {
  using Names = std::vector<std::string>;
  CffRecipe format0 = namedFont(4);
  format0.charset = fixture::cff::charsetFormat0({standardSid("A"), 392, standardSid("zero")});
  EXPECT_EQ(glyphNames(format0), (Names{".notdef", "A", "two.alt", "zero"}));

  CffRecipe format1 = namedFont(6);
  // A range is its first SID and the number that follow it: {A, 2} covers A, B and C, and {391, 1}
  // covers 391 and 392. With .notdef that makes six glyphs.
  format1.charset = fixture::cff::charsetFormat1({{standardSid("A"), 2}, {391, 1}});
  EXPECT_EQ(glyphNames(format1), (Names{".notdef", "A", "B", "C", "one.alt", "two.alt"}));

  CffRecipe format2 = namedFont(5);
  format2.charset = fixture::cff::charsetFormat2({{standardSid("a"), 1}, {392, 1}});
  EXPECT_EQ(glyphNames(format2), (Names{".notdef", "a", "b", "two.alt", "three.alt"}));

  CffRecipe isoAdobe = namedFont(4);  // no charset operator: ISOAdobe
  // In ISOAdobe the SID equals the glyph index, so glyphs 1 to 3 are SIDs 1 to 3.
  EXPECT_EQ(glyphNames(isoAdobe), (Names{".notdef", "space", "exclam", "quotedbl"}));
  CffRecipe expert = namedFont(4);
  // The predefined charsets agree on .notdef and space; the names from glyph 2 on tell them apart.
  expert.charsetId = 1;
  EXPECT_EQ(glyphNames(expert), (Names{".notdef", "space", "exclamsmall", "Hungarumlautsmall"}));
  CffRecipe expertSubset = namedFont(4);
  expertSubset.charsetId = 2;
  EXPECT_EQ(glyphNames(expertSubset),
            (Names{".notdef", "space", "dollaroldstyle", "dollarsuperior"}));
}

TEST(CffNames, FindTheFirstGlyphOfAName) {
  CffRecipe recipe = namedFont(7);
  recipe.strings = {"A", "f_f", "f_f"};  // "A" repeats a standard string
  // Glyph 2 is "A" through the font's own string and glyph 3 through the standard one; glyph 4 is
  // "f_f" through SID 393 and glyph 5 through 392. The lookup must return the lowest glyph, 2 and
  // 4, whichever SID comes first.
  recipe.charset = fixture::cff::charsetFormat0(
      {standardSid("B"), 391, standardSid("A"), 393, 392, standardSid("C")});
  MemoryTable memory(buildCff(recipe).bytes);
  orvale::CffFont& font = sharedFont();
  ASSERT_EQ(orvale::openCff(memory.view(), font), CffStatus::ok);
  struct Case {
    const char* name;
    CffStatus status;
    std::uint16_t glyph;
  };
  const std::vector<Case> cases = {
      {"A", CffStatus::ok, 2},        {"f_f", CffStatus::ok, 4},     {"C", CffStatus::ok, 6},
      {"B", CffStatus::ok, 1},        {".notdef", CffStatus::ok, 0}, {"D", CffStatus::notFound, 0},
      {"f_", CffStatus::notFound, 0}, {"", CffStatus::notFound, 0},
  };
  for (const Case& c : cases) {
    // The start value 99 is no expected result, so the cases that find nothing also show that the
    // glyph is set to 0.
    std::uint16_t glyph = 99;
    EXPECT_EQ(orvale::cffFindGlyph(font, c.name, std::strlen(c.name), glyph), c.status) << c.name;
    EXPECT_EQ(glyph, c.glyph) << c.name;
  }
  // A name one byte over the limit is simply not found; it gets no status of its own.
  const std::string tooLong(orvale::kCffNameMax + 1, 'a');
  std::uint16_t glyph = 0;
  EXPECT_EQ(orvale::cffFindGlyph(font, tooLong.data(), tooLong.size(), glyph), CffStatus::notFound);
}

TEST(CffNames, FindInRangesAndAmongManyRepeats) {
  CffRecipe ranged = namedFont(8);
  ranged.strings = {"x1", "x2", "x3", "x4"};
  // Glyphs 1 to 3 are a, b and c, and glyphs 4 to 7 are x1 to x4. For x3 the SID is 393, two past
  // the range's start, so the glyph is 4 + 2 = 6.
  ranged.charset = fixture::cff::charsetFormat2({{standardSid("a"), 2}, {391, 3}});
  MemoryTable memory(buildCff(ranged).bytes);
  orvale::CffFont& font = sharedFont();
  ASSERT_EQ(orvale::openCff(memory.view(), font), CffStatus::ok);
  std::uint16_t glyph = 0;
  ASSERT_EQ(orvale::cffFindGlyph(font, "c", 1, glyph), CffStatus::ok);
  EXPECT_EQ(glyph, 3);
  ASSERT_EQ(orvale::cffFindGlyph(font, "x3", 2, glyph), CffStatus::ok);
  EXPECT_EQ(glyph, 6);
  EXPECT_EQ(orvale::cffFindGlyph(font, "x5", 2, glyph), CffStatus::notFound);

  // More strings repeat the name than the reader keeps apart: every glyph is compared.
  CffRecipe repeats = namedFont(13);
  repeats.strings.assign(12, "same");
  std::vector<unsigned> sids;
  // Glyphs 1 to 5 take standard letters; glyph 6 is the first called "same", with SID 391 + 5 =
  // 396. No glyph uses SIDs 391 to 395, so stopping at the first matching strings would miss it.
  for (unsigned i = 0; i < 12; ++i) sids.push_back(i < 5 ? standardSid("a") + i : 391 + i);
  repeats.charset = fixture::cff::charsetFormat0(sids);
  MemoryTable repeated(buildCff(repeats).bytes);
  ASSERT_EQ(orvale::openCff(repeated.view(), font), CffStatus::ok);
  ASSERT_EQ(orvale::cffFindGlyph(font, "same", 4, glyph), CffStatus::ok);
  EXPECT_EQ(glyph, 6);
}

TEST(CffNames, Faults) {
  CffRecipe recipe = namedFont(3);
  // Three strings give SIDs 391 to 393. The font still opens, and the bad SID counts only when
  // glyph 2's name is asked for.
  recipe.charset = fixture::cff::charsetFormat0({391, 400});  // SID 400: no such string
  MemoryTable memory(buildCff(recipe).bytes);
  orvale::CffFont& font = sharedFont();
  ASSERT_EQ(orvale::openCff(memory.view(), font), CffStatus::ok);
  char name[8];
  std::size_t length = 0;
  EXPECT_EQ(orvale::cffGlyphName(font, 2, name, sizeof name, length), CffStatus::badSid);
  // "one.alt" has seven characters and the terminating null needs an eighth, so a size of 7 fails
  // and 8 is just enough.
  EXPECT_EQ(orvale::cffGlyphName(font, 1, name, 7, length), CffStatus::nameTooLong);  // one.alt
  EXPECT_EQ(orvale::cffGlyphName(font, 1, name, 8, length), CffStatus::ok);
  EXPECT_STREQ(name, "one.alt");
  // The three glyphs are numbered 0 to 2, so 3 is the first index out of range.
  EXPECT_EQ(orvale::cffGlyphName(font, 3, name, sizeof name, length), CffStatus::noGlyph);
}

}  // namespace
