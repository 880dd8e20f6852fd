// The Type 2 charstring interpreter's machine, on tables built from plain values: hints and
// masks, subroutines, the limits, arithmetic and storage, and the faults that leave a glyph
// without an outline.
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

// --- hints and masks ----------------------------------------------------------------------------

// count stem hints (a pair of numbers each), with the operator after every 24 and at the end.
Tokens stems(int count, const char* op = "hstemhm") {
  Tokens tokens;
  for (int i = 0; i < count; ++i) {
    tokens.push_back(20 * i);
    tokens.push_back(10);
    // Twenty-four pairs fill the 48 places of the argument stack, so the operator must come before
    // the next pair. 25 stems get an operator after the 24th and one after the 25th; with exactly
    // 24 both conditions hold at the same stem and the operator is pushed once.
    if (i % 24 == 23 || i + 1 == count) tokens.push_back(op);
  }
  return tokens;
}

// One line from the origin to (100, 200), so the bounds come out as 0, 0, 100, 200 when the
// interpreter is still in step with the bytes on arriving here.
const Tokens kDrawing = {0, 0, "rmoveto", 100, 200, "rlineto", "endchar"};

TEST(CffHints, MaskBytesCountEveryStemDeclared) {
  // A mask byte read too few would be taken for a number or an operator below; one too many
  // would swallow the moveto's first argument. Either way the bounds would change or fail.
  struct Case {
    const char* name;
    Tokens tokens;
  };
  // A mask has one bit for a stem, rounded up to whole bytes: 16 stems take two bytes, 17 take
  // three, the last being 0x80 for the single bit left over. Numbers waiting on the stack at
  // hintmask or cntrmask are vertical stems not yet counted, so 300 10 after 8 stems makes a ninth
  // and a second byte. A second hintmask with an empty stack adds no stems and keeps the length.
  const std::vector<Case> cases = {
      {"8 stems: one byte", joined({stems(8), {"hintmask", raw({0xFF})}, kDrawing})},
      {"8 hstems and 1 implicit vstem: two bytes",
       joined({stems(8), {300, 10, "hintmask", raw({0xFF, 0x80})}, kDrawing})},
      {"implicit vstems alone", joined({{0, 10, 20, 10, "hintmask", raw({0xC0})}, kDrawing})},
      {"cntrmask after implicit vstems",
       joined({stems(8), {300, 10, "cntrmask", raw({0xFF, 0x80})}, kDrawing})},
      {"one hintmask after another", joined({stems(3),
                                             {"hintmask", raw({0xE0}), 0, 0, "rmoveto", "hintmask",
                                              raw({0x20}), 100, 200, "rlineto", "endchar"}})},
      {"vstem, then 16 stems in all: two bytes",
       joined({stems(8), stems(8, "vstemhm"), {"hintmask", raw({0xFF, 0xFF})}, kDrawing})},
      {"17 stems: three bytes",
       joined({stems(9), stems(8, "vstemhm"), {"hintmask", raw({0xFF, 0xFF, 0x80})}, kDrawing})},
      {"96 stems, the most", joined({stems(24),
                                     stems(24),
                                     stems(24),
                                     stems(24, "vstemhm"),
                                     {"hintmask", raw(Bytes(12, 0xFF))},
                                     kDrawing})},
  };
  for (const Case& c : cases) {
    const Result result = charstringBounds(c.tokens);
    ASSERT_EQ(result.status, CffStatus::ok) << c.name;
    EXPECT_EQ(boundsOf(result), (Whole{0, 0, 100, 200})) << c.name;
  }
}

TEST(CffHints, Faults) {
  // 24 + 24 + 24 + 25 is 97 stems, one more than the 96 that pass above. stems() splits the last
  // 25 into 24 and 1, so the argument stack does not overflow first and hide the stem limit.
  EXPECT_EQ(
      charstringBounds(joined({stems(24), stems(24), stems(24), stems(25, "vstemhm")})).status,
      CffStatus::stemLimit);
  EXPECT_EQ(charstringBounds(joined({stems(9), {"hintmask", raw({0xFF})}})).status,
            CffStatus::truncated);  // the second mask byte is missing
  // The hstem goes first, with an even count, to use up the chance for a width. Without it the 0
  // of 0 10 20 would be read as the glyph's width, and the charstring would be valid.
  EXPECT_EQ(
      charstringBounds({0, 10, "hstem", 0, 10, 20, "hintmask", raw({0xC0}), "endchar"}).status,
      CffStatus::argumentCount);  // an odd number of implicit vstem arguments
}

// --- subroutines --------------------------------------------------------------------------------

TEST(CffSubroutines, TheBiasDependsOnTheCount) {
  struct Case {
    int count;
    int number;  // the last subroutine, less the bias
  };
  // The bias is 107 below 1240 subroutines, 1131 below 33900 and 32768 from there on, so the
  // counts stand on both sides of the two steps. With 1240 the last index, 1239, is called as 108;
  // a bias of 107 would reach index 215 instead. With 33899 the operand is 32767, the largest that
  // 16 bits hold.
  const std::vector<Case> cases = {
      {1, -107},
      {1239, 1238 - 107},
      {1240, 1239 - 1131},
      {33899, 33898 - 1131},
      {33900, 33899 - 32768},
  };
  for (const bool global : {false, true}) {
    for (const Case& c : cases) {
      // The subroutines before the last return without drawing, so a call that lands on a wrong
      // one leaves the glyph without its line and the bounds check fails.
      std::vector<Bytes> subrs(static_cast<std::size_t>(c.count), charstring({"return"}));
      subrs.back() = charstring({0, 50, "rlineto", "return"});
      CffRecipe recipe;
      if (global) {
        recipe.globalSubrs = subrs;
      } else {
        recipe.privateDict->subrs = subrs;
      }
      const Result result = charstringBounds(
          {10, 10, "rmoveto", c.number, global ? "callgsubr" : "callsubr", "endchar"}, 1000,
          recipe);
      ASSERT_EQ(result.status, CffStatus::ok) << c.count << (global ? " global" : " local");
      EXPECT_EQ(boundsOf(result), (Whole{10, 10, 10, 60})) << c.count;
    }
  }
}

// A chain of subroutines each calling the next; the last draws.
CffRecipe chainOfSubroutines(int length) {
  // Entry i calls entry i + 1, written as the index less 107. That bias is right for fewer than
  // 1240 entries, so the length must stay below that. A call of entry 0 nests as many levels deep
  // as the length; a length of 1 gives just the drawing subroutine.
  CffRecipe recipe;
  for (int i = 0; i + 1 < length; ++i) {
    recipe.privateDict->subrs.push_back(charstring({i + 1 - 107, "callsubr", "return"}));
  }
  recipe.privateDict->subrs.push_back(charstring({0, 50, "rlineto", "return"}));
  return recipe;
}

TEST(CffSubroutines, TenNestedCallsWorkAndElevenFail) {
  // The line after the call is drawn if control comes back up through the whole chain: the last
  // subroutine goes from (10, 10) to (10, 60), then the glyph goes on to (40, 60).
  const Tokens glyph = {10, 10, "rmoveto", -107, "callsubr", 30, 0, "rlineto", "endchar"};
  const Result ten = charstringBounds(glyph, 1000, chainOfSubroutines(10));
  ASSERT_EQ(ten.status, CffStatus::ok);
  EXPECT_EQ(boundsOf(ten), (Whole{10, 10, 40, 60}));
  const Result eleven = charstringBounds(glyph, 1000, chainOfSubroutines(11));
  EXPECT_EQ(eleven.status, CffStatus::subrDepth);
  EXPECT_FALSE(eleven.bounds.hasOutline);
  // Global and local calls count together.
  CffRecipe mixed = chainOfSubroutines(10);
  // The global subroutine is the first level and the ten local ones follow, which makes eleven.
  // Counted apart, neither kind would pass ten.
  mixed.globalSubrs = {charstring({-107, "callsubr", "return"})};
  EXPECT_EQ(charstringBounds({10, 10, "rmoveto", -107, "callgsubr", "endchar"}, 1000, mixed).status,
            CffStatus::subrDepth);
  // A subroutine that calls itself stops at the depth limit too.
  CffRecipe recursive;
  recursive.privateDict->subrs = {charstring({-107, "callsubr", "return"})};
  EXPECT_EQ(charstringBounds({-107, "callsubr", "endchar"}, 1000, recursive).status,
            CffStatus::subrDepth);
}

TEST(CffSubroutines, CallsReturnsAndEnds) {
  CffRecipe recipe;
  recipe.privateDict->subrs = {
      charstring({0, 50, "rlineto", "return"}),   // -107
      charstring({"rlineto", "return"}),          // -106: takes its arguments from the caller
      charstring({0, 50, "rlineto", "endchar"}),  // -105: ends the glyph
      charstring({0, 50, "rlineto"}),             // -104: ends without return
      charstring({"hintmask", raw({0xC0}), 0, 50, "rlineto", "return"}),  // -103
  };
  struct Case {
    const char* name;
    Tokens tokens;
    Whole expected;
  };
  // The stack, the current point and the stem count carry over between a glyph and its
  // subroutines. In the second case the glyph pushes 20 0 and the subroutine's rlineto uses it to
  // reach (30, 10); in the last, the two stems declared by the glyph make the subroutine's mask
  // one byte long. The line after the subroutine's endchar must not run, or the bounds would reach
  // (510, 560).
  const std::vector<Case> cases = {
      {"call and return",
       {10, 10, "rmoveto", -107, "callsubr", 20, 0, "rlineto", "endchar"},
       {10, 10, 30, 60}},
      {"arguments through the stack",
       {10, 10, "rmoveto", 20, 0, -106, "callsubr", 0, 5, "rlineto", "endchar"},
       {10, 10, 30, 15}},
      {"endchar in a subroutine",
       {10, 10, "rmoveto", -105, "callsubr", 500, 500, "rlineto", "endchar"},
       {10, 10, 10, 60}},
      {"the end of a subroutine returns",
       {10, 10, "rmoveto", -104, "callsubr", 20, 0, "rlineto", "endchar"},
       {10, 10, 30, 60}},
      {"a mask in a subroutine",
       {0, 10, 20, 10, "vstemhm", 10, 10, "rmoveto", -103, "callsubr", "endchar"},
       {10, 10, 10, 60}},
  };
  for (const Case& c : cases) {
    const Result result = charstringBounds(c.tokens, 1000, recipe);
    ASSERT_EQ(result.status, CffStatus::ok) << c.name;
    EXPECT_EQ(boundsOf(result), c.expected) << c.name;
  }
  // Five entries have the indexes 0 to 4; with the bias of 107, -102 is index 5 and the -108 below
  // is index -1.
  EXPECT_EQ(charstringBounds({-102, "callsubr", "endchar"}, 1000, recipe).status,
            CffStatus::subrMissing);
  EXPECT_EQ(charstringBounds({-108, "callsubr", "endchar"}, 1000, recipe).status,
            CffStatus::subrMissing);
  // This number lies halfway between the first two subroutines and is refused, not rounded to
  // either.
  EXPECT_EQ(charstringBounds({fixed(-106.5), "callsubr", "endchar"}, 1000, recipe).status,
            CffStatus::subrMissing);
  EXPECT_EQ(charstringBounds({-107, "callgsubr", "endchar"}, 1000, recipe).status,
            CffStatus::subrMissing);  // no global subroutines
  EXPECT_EQ(charstringBounds({"callsubr", "endchar"}, 1000, recipe).status,
            CffStatus::stackUnderflow);
  EXPECT_EQ(charstringBounds({0, 0, "rmoveto", "return"}, 1000, recipe).status,
            CffStatus::subrMissing);  // return at the glyph's own level
}

// --- limits -------------------------------------------------------------------------------------

TEST(CffLimits, OperatorsPerGlyphSubroutinesIncluded) {
  // A subroutine of 1000 hmovetos costs 1002 operators a call, with callsubr and return.
  Tokens leaf;
  for (int i = 0; i < 1000; ++i) {
    leaf.push_back(0);
    leaf.push_back("hmoveto");
  }
  leaf.push_back("return");
  CffRecipe recipe;
  recipe.privateDict->subrs = {charstring(leaf)};
  auto glyphOf = [](int operators) {
    Tokens tokens = {0, 0, "rmoveto", 10, 10, "rlineto"};
    // 65 calls cost 65 * 1002 = 65130 operators; a 66th would pass 65536. They run one after
    // another, so the nesting stays at one level.
    const int calls = 65;
    for (int i = 0; i < calls; ++i) {
      tokens.push_back(-107);
      tokens.push_back("callsubr");
    }
    // The count starts at 65133: the two operators of the line, the calls and the endchar. For
    // 65536 the loop adds 403 hmovetos and for 65537 one more. Moves of 0 count as operators but
    // leave the bounds alone.
    for (int i = 2 + calls * 1002 + 1; i < operators; ++i) {  // with endchar
      tokens.push_back(0);
      tokens.push_back("hmoveto");
    }
    tokens.push_back("endchar");
    return tokens;
  };
  const Result most = charstringBounds(glyphOf(65536), 1000, recipe);
  ASSERT_EQ(most.status, CffStatus::ok);
  EXPECT_EQ(boundsOf(most), (Whole{0, 0, 10, 10}));
  const Result over = charstringBounds(glyphOf(65537), 1000, recipe);
  EXPECT_EQ(over.status, CffStatus::operatorLimit);
  EXPECT_FALSE(over.bounds.hasOutline);
}

TEST(CffLimits, FortyEightArgumentsAtMost) {
  Tokens lines = {0, 0, "rmoveto"};
  // Steps of (1, 2) end at (24, 48), so a pair lost from the full stack would show in the bounds.
  for (int i = 0; i < 24; ++i) {
    lines.push_back(1);
    lines.push_back(2);
  }
  lines.push_back("rlineto");
  const Result most = charstringBounds(lines);
  ASSERT_EQ(most.status, CffStatus::ok);
  EXPECT_EQ(boundsOf(most), (Whole{0, 0, 24, 48}));

  Tokens tooMany = {0, 0, "rmoveto"};
  // The 49th number fails as it is pushed. Were it let through, rlineto would report argumentCount
  // for the odd count instead.
  for (int i = 0; i < 49; ++i) tooMany.push_back(1);
  tooMany.push_back("rlineto");
  EXPECT_EQ(charstringBounds(tooMany).status, CffStatus::stackOverflow);
  // 48 numbers fill the stack, and the token after them is replaced in turn, so that an operator
  // and two number encodings are held to the same limit.
  Tokens full(48, Token(1));
  full.push_back("dup");
  EXPECT_EQ(charstringBounds(full).status, CffStatus::stackOverflow);
  full.back() = fixed(0.5);  // a long number past the top
  EXPECT_EQ(charstringBounds(full).status, CffStatus::stackOverflow);
  full.back() = 1000;  // a two-byte number past the top
  EXPECT_EQ(charstringBounds(full).status, CffStatus::stackOverflow);
}

// --- arithmetic and storage ---------------------------------------------------------------------

TEST(CffArithmetic, OperatorsComputeTheMovetoArguments) {
  struct Case {
    const char* name;
    Tokens tokens;  // leave x y for rmoveto
    double x, y;
  };
  // What is left on the stack, bottom first, is x and y. roll takes a count and a shift: 1 2 3
  // shifted by 1 becomes 3 1 2, by -1 it becomes 2 3 1, and 4 acts as 1. index 1 copies the value
  // under the top, so 7 5 becomes 7 5 7 and sub leaves 7 -2. ifelse keeps the first of its four
  // values when the third is not above the fourth: 7 9 1 2 leaves 7, and 7 9 3 2 leaves 9.
  const std::vector<Case> cases = {
      {"abs", {-7, "abs", 3}, 7, 3},
      {"add", {3, 4, "add", 5}, 7, 5},
      {"sub", {3, 10, "sub", 5}, -7, 5},
      {"div", {7, 2, "div", 5}, 3.5, 5},
      {"neg", {7, "neg", 5}, -7, 5},
      {"mul", {fixed(1.5), 4, "mul", 5}, 6, 5},
      {"sqrt", {16, "sqrt", 5}, 4, 5},
      {"drop", {7, 5, 9, "drop"}, 7, 5},
      {"exch", {5, 7, "exch"}, 7, 5},
      {"dup", {7, "dup"}, 7, 7},
      {"index 0", {7, 0, "index"}, 7, 7},
      {"index 1", {7, 5, 1, "index", "sub"}, 7, -2},
      {"index below 0 copies the top", {7, -3, "index"}, 7, 7},
      {"roll up", {1, 2, 3, 3, 1, "roll", "drop"}, 3, 1},
      {"roll down", {1, 2, 3, 3, -1, "roll", "drop"}, 2, 3},
      {"roll by more than the count", {1, 2, 3, 3, 4, "roll", "drop"}, 3, 1},
      {"put and get", {7, 0, "put", 5, 0, "get"}, 5, 7},
      {"get of a slot never put", {31, "get", 5}, 0, 5},
      {"and, or", {1, 0, "and", 1, 0, "or"}, 0, 1},
      {"not, eq", {0, "not", 5, 5, "eq"}, 1, 1},
      {"not, eq false", {3, "not", 4, 5, "eq"}, 0, 0},
      {"ifelse taken", {7, 9, 1, 2, "ifelse", 5}, 7, 5},
      {"ifelse not taken", {7, 9, 3, 2, "ifelse", 5}, 9, 5},
  };
  for (const Case& c : cases) {
    Tokens tokens = c.tokens;
    // A move alone gives no bounds, so a line must follow. It goes level and to the right, which
    // keeps xMin and yMin at the moveto's point.
    for (const Token& t : Tokens{"rmoveto", 1, 0, "rlineto", "endchar"}) tokens.push_back(t);
    // The large em multiplies the coordinates by kFine, so a result such as 3.5 becomes a whole
    // number and is not rounded down to 3.
    const Result result = charstringBounds(tokens, kFineEm);
    ASSERT_EQ(result.status, CffStatus::ok) << c.name;
    EXPECT_EQ(result.bounds.xMin, static_cast<int>(c.x * kFine)) << c.name;
    EXPECT_EQ(result.bounds.yMin, static_cast<int>(c.y * kFine)) << c.name;
  }
  // random gives a number in (0, 1].
  const Result random = charstringBounds({"random", 100, "mul", 0, "rmoveto", 1, 0, "rlineto"});
  ASSERT_EQ(random.status, CffStatus::ok);
  // Times 100, the number is above 0 and at most 100. xMin is rounded down, so 0 is a possible
  // result.
  EXPECT_GE(random.bounds.xMin, 0);
  EXPECT_LE(random.bounds.xMin, 100);
}

TEST(CffArithmetic, Faults) {
  struct Case {
    const char* name;
    Tokens tokens;
    CffStatus status;
  };
  // dup and mul square the number. Seven squarings ask for 30000 to the power 128, about 10 to the
  // 573, which no double holds; six would reach about 10 to the 286 and still fit.
  Tokens overflow = {30000};
  for (int i = 0; i < 7; ++i) {
    overflow.push_back("dup");
    overflow.push_back("mul");
  }
  // Too few operands give stackUnderflow; operands that are there but have a value the operator
  // cannot use give arithmetic. The storage array has 32 slots, so 31 is the last valid index and
  // 32 fails.
  const std::vector<Case> cases = {
      {"div by zero", {1, 0, "div"}, CffStatus::arithmetic},
      {"sqrt of a negative", {-4, "sqrt"}, CffStatus::arithmetic},
      {"add with one argument", {1, "add"}, CffStatus::stackUnderflow},
      {"ifelse with three", {1, 2, 3, "ifelse"}, CffStatus::stackUnderflow},
      {"index off the stack", {7, 5, "index"}, CffStatus::arithmetic},
      {"put past the array", {1, 32, "put"}, CffStatus::arithmetic},
      {"get before the array", {-1, "get"}, CffStatus::arithmetic},
      {"get at a fraction", {fixed(0.5), "get"}, CffStatus::arithmetic},
      {"roll of more than the stack", {1, 2, 5, 1, "roll"}, CffStatus::arithmetic},
      {"a product that overflows", overflow, CffStatus::arithmetic},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(charstringBounds(c.tokens).status, c.status) << c.name;
  }
}

// --- other charstring faults --------------------------------------------------------------------

TEST(CffCharstringFaults, BrokenCharstringsGiveNoOutline) {
  struct Case {
    const char* name;
    Tokens tokens;
    CffStatus status;
  };
  // Its rmoveto also settles the width, so a spare number in the cases built on it is an error and
  // not a width.
  const Tokens start = {0, 0, "rmoveto", 10, 10, "rlineto"};  // drawn before the fault
  // The case with four numbers for rmoveto stands without start because three would be valid
  // there, a width and a move. The flex operators get one number fewer than their 13, 7, 9 and 11.
  // The cut cases end inside an item: 28 needs two more bytes, 255 needs four, and 247 and 12 need
  // one.
  const std::vector<Case> cases = {
      {"rlineto, odd", joined({start, {1, 2, 3, "rlineto"}}), CffStatus::argumentCount},
      {"rlineto, none", joined({start, {"rlineto"}}), CffStatus::argumentCount},
      {"hlineto, none", joined({start, {"hlineto"}}), CffStatus::argumentCount},
      {"rrcurveto, 5", joined({start, {1, 2, 3, 4, 5, "rrcurveto"}}), CffStatus::argumentCount},
      {"hhcurveto, 6", joined({start, {1, 2, 3, 4, 5, 6, "hhcurveto"}}), CffStatus::argumentCount},
      {"vvcurveto, 3", joined({start, {1, 2, 3, "vvcurveto"}}), CffStatus::argumentCount},
      {"hvcurveto, 6", joined({start, {1, 2, 3, 4, 5, 6, "hvcurveto"}}), CffStatus::argumentCount},
      {"vhcurveto, 7", joined({start, {1, 2, 3, 4, 5, 6, 7, "vhcurveto"}}),
       CffStatus::argumentCount},
      {"rcurveline, 7", joined({start, {1, 2, 3, 4, 5, 6, 7, "rcurveline"}}),
       CffStatus::argumentCount},
      {"rlinecurve, 7", joined({start, {1, 2, 3, 4, 5, 6, 7, "rlinecurve"}}),
       CffStatus::argumentCount},
      {"flex, 12", joined({start, Tokens(12, Token(1)), {"flex"}}), CffStatus::argumentCount},
      {"hflex, 6", joined({start, Tokens(6, Token(1)), {"hflex"}}), CffStatus::argumentCount},
      {"hflex1, 8", joined({start, Tokens(8, Token(1)), {"hflex1"}}), CffStatus::argumentCount},
      {"flex1, 10", joined({start, Tokens(10, Token(1)), {"flex1"}}), CffStatus::argumentCount},
      {"rmoveto, 4", {1, 2, 3, 4, "rmoveto"}, CffStatus::argumentCount},
      {"endchar, 2", joined({start, {1, 2, "endchar"}}), CffStatus::argumentCount},
      {"reserved operator 2", joined({start, {raw({2})}}), CffStatus::badOperator},
      {"reserved operator 9", joined({start, {raw({9})}}), CffStatus::badOperator},
      {"reserved escaped operator", joined({start, {raw({12, 38})}}), CffStatus::badOperator},
      {"a 16-bit number cut", joined({start, {raw({28, 1})}}), CffStatus::truncated},
      {"a fixed number cut", joined({start, {raw({255, 0, 1, 0})}}), CffStatus::truncated},
      {"a two-byte number cut", joined({start, {raw({247})}}), CffStatus::truncated},
      {"an escape cut", joined({start, {raw({12})}}), CffStatus::truncated},
  };
  for (const Case& c : cases) {
    const Result result = charstringBounds(c.tokens);
    EXPECT_EQ(result.status, c.status) << c.name;
    // The cases that begin with start have drawn a line by the time of the fault, so this fails if
    // a partial outline is reported.
    EXPECT_FALSE(result.bounds.hasOutline) << c.name;
  }
  // dotsection is obsolete and does nothing.
  EXPECT_EQ(boundsOf(charstringBounds(joined({start, {"dotsection", "endchar"}}))),
            (Whole{0, 0, 10, 10}));
}

TEST(CffCharstringFaults, GlyphNumbersBeyondTheFont) {
  CffRecipe recipe;
  // The font has glyph 0 alone, so glyph 1 is the first number past its end.
  recipe.charStrings = {charstring({"endchar"})};
  EXPECT_EQ(boundsOf(buildCff(recipe).bytes, 1).status, CffStatus::noGlyph);
}

}  // namespace
