// CFF tables built from plain values: DICT operands, every broken structure the reader must
// refuse, and tables larger than the input's buffer.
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

// --- DICT numbers -------------------------------------------------------------------------------

TEST(CffDict, OperandForms) {
  struct Case {
    Operand operand;
    double value;
  };
  const std::vector<Case> cases = {
      {0, 0},
      {-107, -107},
      {107, 107},
      {108, 108},
      {1131, 1131},
      {-108, -108},
      {-1131, -1131},
      {1132, 1132},  // 28
      {-32768, -32768},
      {40000, 40000},  // 29
      {longInteger(5), 5},
      {real("2.5"), 2.5},
      {real("-2.25"), -2.25},
      {real("1.5E2"), 150},
      {real("2.5E-1"), 0.25},
      {real(".5"), 0.5},
      {real("-.5E1"), -5},
      {real("0.001"), 0.001},
      {real("12345.6789"), 12345.6789},
      {real("1E-3"), 0.001},
  };
  for (const Case& c : cases) {
    CffRecipe recipe;
    recipe.privateDict = PrivateRecipe{c.operand, std::nullopt, {}, {}};
    const Result result = boundsOf(buildCff(recipe).bytes, 0);
    ASSERT_EQ(result.status, CffStatus::ok) << c.value;
    EXPECT_DOUBLE_EQ(result.bounds.width, c.value);
  }
}

// --- broken tables ------------------------------------------------------------------------------

// The Top DICT's data in a built table: after its INDEX's count, offSize and two offsets.
std::uint32_t topDictData(const BuiltCff& built) { return built.topDictIndex + 5; }

TEST(CffBrokenTables, EachFaultHasItsStatus) {
  struct Case {
    const char* name;
    Bytes table;
    CffStatus status;
  };
  std::vector<Case> cases;
  const BuiltCff plain = buildCff(CffRecipe{});
  auto changed = [&](std::uint32_t at, std::uint8_t value) {
    Bytes bytes = plain.bytes;
    bytes.at(at) = value;
    return bytes;
  };
  auto cut = [](const Bytes& bytes, std::size_t size) {
    return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
  };
  auto withTop = [](std::vector<DictEntry> extra) {
    CffRecipe recipe;
    recipe.extraTop = std::move(extra);
    return buildCff(recipe).bytes;
  };
  const std::uint32_t size = static_cast<std::uint32_t>(plain.bytes.size());

  cases.push_back({"empty table", {}, CffStatus::headerShort});
  cases.push_back({"three bytes", cut(plain.bytes, 3), CffStatus::headerShort});
  cases.push_back({"hdrSize 3", changed(2, 3), CffStatus::headerShort});
  cases.push_back(
      {"CFF2 without its Global Subr INDEX", Bytes{2, 0, 5, 0, 0}, CffStatus::indexPastEnd});
  cases.push_back({"major version 3", changed(0, 3), CffStatus::unknownVersion});
  cases.push_back(
      {"Name INDEX count past the end", Bytes{1, 0, 4, 4, 0, 5, 1, 1}, CffStatus::indexPastEnd});
  cases.push_back({"Name INDEX offSize 0", changed(6, 0), CffStatus::indexPastEnd});
  cases.push_back({"Name INDEX offSize 5", changed(6, 5), CffStatus::indexPastEnd});
  cases.push_back({"Top DICT INDEX not starting at 1", changed(plain.topDictIndex + 3, 2),
                   CffStatus::indexOrder});
  cases.push_back({"CharStrings INDEX past the end", cut(plain.bytes, plain.charStringIndex + 4),
                   CffStatus::indexPastEnd});
  cases.push_back({"CharStrings data past the end", cut(plain.bytes, plain.charStringIndex + 5),
                   CffStatus::indexPastEnd});
  cases.push_back({"a reserved DICT byte", changed(topDictData(plain), 22), CffStatus::dictBad});
  cases.push_back(
      {"a reserved DICT byte 255", changed(topDictData(plain), 255), CffStatus::dictBad});
  {
    Bytes bytes = plain.bytes;  // the Top DICT's last operator becomes an operand
    const std::uint32_t topEnd = plain.stringIndex - 1;
    bytes.at(topEnd) = 139;
    cases.push_back({"DICT operands without an operator", bytes, CffStatus::dictBad});
  }
  cases.push_back({"CharStrings with two operands", withTop({{{1, 2}, 17}}), CffStatus::dictBad});
  cases.push_back({"a negative CharStrings offset", withTop({{{-5}, 17}}), CffStatus::dictBad});
  cases.push_back({"FontMatrix with five operands", withTop({{{1, 0, 0, 1, 0}, kEscaped | 7}}),
                   CffStatus::dictBad});
  {
    CffRecipe recipe;  // an entry the reader skips, whose real number loses its end nibble
    recipe.extraTop = {{{real("1.5")}, 20}};
    BuiltCff built = buildCff(recipe);
    ASSERT_EQ(built.bytes.at(built.stringIndex - 2), 0x5F);
    built.bytes.at(built.stringIndex - 2) = 0x55;
    cases.push_back({"a real without its end", built.bytes, CffStatus::dictBad});
  }
  cases.push_back({"CharstringType 1", withTop({{{1}, kEscaped | 6}}), CffStatus::charstringType});
  cases.push_back({"CharStrings offset past the end", withTop({{{longInteger(size + 10)}, 17}}),
                   CffStatus::indexPastEnd});
  {
    CffRecipe recipe;
    recipe.charStrings = {};
    cases.push_back({"no glyphs", buildCff(recipe).bytes, CffStatus::noCharStrings});
  }
  {
    fixture::Writer w;  // a header, a name, and an empty Top DICT INDEX
    w.u8(1).u8(0).u8(4).u8(4).raw(fixture::cff::index({{'T'}})).u16(0).u16(0).u16(0);
    cases.push_back({"no Top DICT", w.bytes, CffStatus::noFont});
  }
  // charsets
  {
    // Offsets take five bytes whatever their value: the size is known before the offset is set.
    CffRecipe recipe;
    recipe.charStrings.assign(3, charstring({"endchar"}));
    recipe.extraTop = {{{longInteger(0)}, 15}};
    const std::uint32_t end = static_cast<std::uint32_t>(buildCff(recipe).bytes.size());
    recipe.extraTop = {{{longInteger(end - 2)}, 15}};
    cases.push_back({"charset past the end", buildCff(recipe).bytes, CffStatus::charsetBad});
  }
  {
    CffRecipe recipe;
    recipe.privateDict = std::nullopt;  // the charset is the last thing in the table
    recipe.charStrings.assign(4, charstring({"endchar"}));
    recipe.charset = fixture::cff::charsetFormat1({{391, 0}});  // one glyph of three
    cases.push_back({"charset ranges past the end", buildCff(recipe).bytes, CffStatus::charsetBad});
    recipe.charset = fixture::cff::charsetFormat0({391, 392});  // two glyphs of three
    cases.push_back({"charset format 0 short", buildCff(recipe).bytes, CffStatus::charsetBad});
    recipe.charset = Bytes{3, 0, 0, 0, 0, 0, 0};
    cases.push_back({"charset format 3", buildCff(recipe).bytes, CffStatus::charsetBad});
  }
  {
    CffRecipe recipe;
    recipe.charStrings.assign(230, charstring({"endchar"}));
    cases.push_back({"ISOAdobe for 230 glyphs", buildCff(recipe).bytes, CffStatus::charsetBad});
    recipe.charStrings.resize(229);
    cases.push_back({"ISOAdobe for 229 glyphs", buildCff(recipe).bytes, CffStatus::ok});
    recipe.charStrings.resize(167);
    recipe.charsetId = 1;
    cases.push_back({"Expert for 167 glyphs", buildCff(recipe).bytes, CffStatus::charsetBad});
    recipe.charStrings.resize(88);
    recipe.charsetId = 2;
    cases.push_back({"ExpertSubset for 88 glyphs", buildCff(recipe).bytes, CffStatus::charsetBad});
  }
  // Private DICTs and their Subrs
  cases.push_back({"Private outside the table",
                   withTop({{{longInteger(10), longInteger(size + 100)}, 18}}),
                   CffStatus::privateBad});
  {
    CffRecipe recipe;
    recipe.extraTop = {{{longInteger(10), longInteger(0)}, 18}};
    const std::uint32_t end = static_cast<std::uint32_t>(buildCff(recipe).bytes.size());
    recipe.extraTop = {{{longInteger(10), longInteger(end - 2)}, 18}};
    cases.push_back(
        {"Private running past the end", buildCff(recipe).bytes, CffStatus::privateBad});
  }
  {
    CffRecipe recipe;
    recipe.privateDict->subrs = {charstring({"return"})};
    recipe.privateDict->extra = {{{longInteger(100000)}, 19}};
    cases.push_back({"Subrs past the end", buildCff(recipe).bytes, CffStatus::indexPastEnd});
  }

  for (const Case& c : cases) {
    EXPECT_EQ(openStatus(c.table), c.status) << c.name;
  }
}

// Item offsets are checked when the item is read: the glyph or subroutine fails, not the font.
TEST(CffBrokenTables, ItemOffsetsOutOfOrderFailTheirItem) {
  const Bytes line = charstring({0, 0, "rmoveto", 5, 5, "rlineto"});
  CffRecipe recipe;
  recipe.charStrings = {charstring({"endchar"}), line, line};
  BuiltCff built = buildCff(recipe);
  // CharStrings offsets 1, 2, 8, 14: offset[2] put below offset[1] breaks glyph 1.
  ASSERT_EQ(built.bytes.at(built.charStringIndex + 3 + 2), 8);
  built.bytes.at(built.charStringIndex + 3 + 2) = 1;
  EXPECT_EQ(boundsOf(built.bytes, 0).status, CffStatus::ok);
  const Result broken = boundsOf(built.bytes, 1);
  EXPECT_EQ(broken.status, CffStatus::indexOrder);
  EXPECT_FALSE(broken.bounds.hasOutline);

  // Global subroutine offsets 1, 2, 3: offset[1] put beyond offset[2] breaks both calls.
  CffRecipe calls;
  calls.globalSubrs = {charstring({"return"}), charstring({"return"})};
  calls.charStrings = {charstring({"endchar"}), charstring({0, 0, "rmoveto", -107, "callgsubr"}),
                       charstring({0, 0, "rmoveto", -106, "callgsubr"})};
  BuiltCff withSubrs = buildCff(calls);
  ASSERT_EQ(withSubrs.bytes.at(withSubrs.globalSubrIndex + 4), 2);
  withSubrs.bytes.at(withSubrs.globalSubrIndex + 4) = 5;
  EXPECT_EQ(boundsOf(withSubrs.bytes, 1).status, CffStatus::indexOrder);
  EXPECT_EQ(boundsOf(withSubrs.bytes, 2).status, CffStatus::indexOrder);
}

// --- input --------------------------------------------------------------------------------------

TEST(CffInput, CharstringsLargerThanTheBufferAreReadInPieces) {
  // 400 lines of fixed numbers (11 bytes each): tokens straddle the pieces' ends; a subroutine
  // call in the middle makes the reader fetch its place again.
  Tokens tokens = {0, 0, "rmoveto"};
  for (int i = 0; i < 400; ++i) {
    if (i == 200) {
      tokens.push_back(-107);
      tokens.push_back("callgsubr");
    }
    tokens.push_back(fixed(0.5));
    tokens.push_back(fixed(0.25));
    tokens.push_back("rlineto");
  }
  tokens.push_back(0);
  tokens.push_back(10);
  tokens.push_back("hstemhm");
  tokens.push_back(0);
  tokens.push_back(10);
  tokens.push_back("hintmask");
  tokens.push_back(raw({0xC0}));
  tokens.push_back("endchar");
  CffRecipe recipe;
  recipe.globalSubrs = {charstring({0, -50, "rlineto", "return"}),
                        Bytes(300, 11)};  // a subroutine larger than the smallest buffer
  recipe.charStrings = {charstring({"endchar"}), charstring(tokens)};
  const std::string longName(200, 'n');  // longer than the smallest buffer too
  recipe.strings = {longName};
  recipe.charset = fixture::cff::charsetFormat0({391});
  const Bytes table = buildCff(recipe).bytes;
  ASSERT_GT(table.size(), 4000u);

  for (const std::size_t bufferSize : {std::size_t{100}, std::size_t{512}, std::size_t{65536}}) {
    support::InputFile file(table, bufferSize);
    const orvale::TableView view(file.input(), 0, static_cast<std::uint32_t>(table.size()));
    orvale::CffFont& font = sharedFont();
    ASSERT_EQ(orvale::openCff(view, font), CffStatus::ok) << bufferSize;
    orvale::CffGlyphBounds bounds{};
    ASSERT_EQ(orvale::cffGlyphBounds(font, 1, 1000, bounds), CffStatus::ok) << bufferSize;
    EXPECT_EQ(bounds.xMin, 0);
    EXPECT_EQ(bounds.yMin, 0);  // the subroutine's drop at y 50 comes back to 0
    EXPECT_EQ(bounds.xMax, 200);
    EXPECT_EQ(bounds.yMax, 50);
    char name[orvale::kCffNameMax + 1];
    std::size_t length = 0;
    ASSERT_EQ(orvale::cffGlyphName(font, 1, name, sizeof name, length), CffStatus::ok);
    EXPECT_EQ(std::string(name, length), longName);
    // In place, the name needs a buffer that holds it at once; the copy above does not.
    const char* inPlace = nullptr;
    const CffStatus placed = orvale::cffStringBytes(font, 391, inPlace, length);
    if (bufferSize < longName.size()) {
      EXPECT_EQ(placed, CffStatus::indexPastEnd) << bufferSize;
    } else {
      ASSERT_EQ(placed, CffStatus::ok) << bufferSize;
      EXPECT_EQ(std::string(inPlace, length), longName);
    }
    // Everything was read through spans of the buffer: the input's position has not moved.
    EXPECT_EQ(file.position(), 0u) << bufferSize;
  }
}

TEST(CffInput, SubroutinesAreCopiedWhenTheyFit) {
  CffRecipe small;
  small.globalSubrs = {charstring({0, 50, "rlineto", "return"})};
  small.privateDict->subrs = {charstring({50, 0, "rlineto", "return"})};
  const Tokens glyph = {0, 0, "rmoveto", -107, "callgsubr", -107, "callsubr", "endchar"};
  const Result copied = charstringBounds(glyph, 1000, small);
  ASSERT_EQ(copied.status, CffStatus::ok);
  EXPECT_EQ(boundsOf(copied), (Whole{0, 0, 50, 50}));
  EXPECT_GT(sharedFont().copyUsed, 0u);

  // An INDEX larger than the copy is read from the table.
  CffRecipe large = small;
  large.globalSubrs.insert(large.globalSubrs.begin(), Bytes(orvale::kCffSubrCopySize, 11));
  const Result direct = charstringBounds(
      {0, 0, "rmoveto", -106, "callgsubr", -107, "callsubr", "endchar"}, 1000, large);
  ASSERT_EQ(direct.status, CffStatus::ok);
  EXPECT_EQ(boundsOf(direct), (Whole{0, 0, 50, 50}));
  EXPECT_LT(sharedFont().copyUsed, 100u);  // the local subroutines alone
}

}  // namespace
