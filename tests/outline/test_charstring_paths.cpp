// The Type 2 charstring interpreter's drawing, on tables built from plain values: the bounds of
// each operator family against the outline worked out apart, the FontMatrix, the rounding of the
// bounds and the width argument.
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

// --- the expected outline, worked out apart from the interpreter --------------------------------

struct P {
  double x, y;
};
// Two points: a line; four: a cubic curve.
using Segment = std::vector<P>;

struct Matrix {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
};

// The six numbers stand in FontMatrix order: x is made from a, c and e, and y from b, d and f.
// With b and c swapped, the skew and rotation cases would lean the wrong way.
P apply(const Matrix& m, P p) {
  return P{m.a * p.x + m.c * p.y + m.e, m.b * p.x + m.d * p.y + m.f};
}

// The box starts inside out, so the first point sets all four sides. It needs at least one point
// before it goes to rounded(), as 1e300 does not fit an int.
struct Box {
  double xMin = 1e300, yMin = 1e300, xMax = -1e300, yMax = -1e300;
  void add(P p) {
    xMin = std::min(xMin, p.x);
    yMin = std::min(yMin, p.y);
    xMax = std::max(xMax, p.x);
    yMax = std::max(yMax, p.y);
  }
};

// The box of the segments after the matrix, curves sampled densely (the error is far below the
// 1/1024 rounding margin).
Box sampledBox(const std::vector<Segment>& segments, const Matrix& m) {
  Box box;
  for (const Segment& s : segments) {
    // The two ends are enough for a line, since the matrix keeps it straight. A segment of another
    // size is read as four points, so an outline must hold segments of two or four.
    if (s.size() == 2) {
      box.add(apply(m, s[0]));
      box.add(apply(m, s[1]));
      continue;
    }
    // The nearest sample is within 0.000005 of the t of an extreme. The curve is level there, so
    // the shortfall goes with the square of that distance. Both ends are sampled exactly, at t = 0
    // and t = 1.
    constexpr int kSamples = 100000;
    for (int i = 0; i <= kSamples; ++i) {
      const double t = static_cast<double>(i) / kSamples;
      const double u = 1 - t;
      const double w0 = u * u * u, w1 = 3 * u * u * t, w2 = 3 * u * t * t, w3 = t * t * t;
      // Mapping the blended point gives the same result as blending mapped control points, because
      // the matrix is affine and the four weights add up to 1.
      box.add(apply(m, P{w0 * s[0].x + w1 * s[1].x + w2 * s[2].x + w3 * s[3].x,
                         w0 * s[0].y + w1 * s[1].y + w2 * s[2].y + w3 * s[3].y}));
    }
  }
  return box;
}

// The box of all points, control points included.
Box controlBox(const std::vector<Segment>& segments, const Matrix& m) {
  // A curve stays within the hull of its control points, so this box is at least as large as the
  // one from sampledBox(). It is the answer of an interpreter that takes control points for
  // extremes.
  Box box;
  for (const Segment& s : segments) {
    for (const P& p : s) box.add(apply(m, p));
  }
  return box;
}

int outward(double value, bool up) {
  const double nearest = std::round(value);
  // A value this close to a whole number counts as that number in both directions, so small
  // floating-point errors do not widen the box by a unit. 10.0005 gives 10 even upward; 10.5 gives
  // 11 upward and 10 downward; -10.001 gives -11 downward.
  if (std::fabs(value - nearest) <= 1.0 / 1024) return static_cast<int>(nearest);
  return static_cast<int>(up ? std::ceil(value) : std::floor(value));
}

Whole rounded(const Box& box) {
  return Whole{outward(box.xMin, false), outward(box.yMin, false), outward(box.xMax, true),
               outward(box.yMax, true)};
}

Matrix scale(double factor) { return Matrix{factor, 0, 0, factor, 0, 0}; }

// --- lines and moves ----------------------------------------------------------------------------

TEST(CffCharstringLines, BoundsOfLinesAndMoves) {
  struct Case {
    const char* name;
    Tokens tokens;
    Whole expected;
  };
  // The numbers are steps from the current point: 100 50 -130 hlineto goes to (100, 0), (100, 50)
  // and (-30, 50), hence xMin -30. A moveto's point enters the bounds when a line leaves it, so
  // the moves to (510, 510) and (-490, -490) leave no trace.
  const std::vector<Case> cases = {
      {"rlineto",
       {100, 200, "rmoveto", 300, 0, -100, 400, "rlineto", "endchar"},
       {100, 200, 400, 600}},
      {"hlineto alternates, starting across",
       {0, 0, "rmoveto", 100, 50, -130, "hlineto", "endchar"},
       {-30, 0, 100, 50}},
      {"hlineto with an even count",
       {0, 0, "rmoveto", 100, 50, "hlineto", "endchar"},
       {0, 0, 100, 50}},
      {"vlineto alternates, starting up",
       {10, 10, "rmoveto", 50, 20, -70, "vlineto", "endchar"},
       {10, -10, 30, 60}},
      {"hmoveto and vmoveto move from the current point",
       {50, "hmoveto", 70, "vmoveto", 10, 10, "rlineto", "endchar"},
       {50, 70, 60, 80}},
      {"a second subpath starts from where the first ended",
       {0, 0, "rmoveto", 10, 10, "rlineto", 100, 0, "rmoveto", 0, 5, "rlineto", "endchar"},
       {0, 0, 110, 15}},
      {"a moveto that draws nothing adds nothing",
       {0, 0, "rmoveto", 10, 10, "rlineto", 500, 500, "rmoveto", -1000, -1000, "rmoveto",
        "endchar"},
       {0, 0, 10, 10}},
      {"a line without a moveto starts at the origin",
       {-20, 30, "rlineto", "endchar"},
       {-20, 0, 0, 30}},
      {"a glyph may end without endchar", {5, 5, "rmoveto", 10, 20, "rlineto"}, {5, 5, 15, 25}},
  };
  for (const Case& c : cases) {
    const Result result = charstringBounds(c.tokens);
    EXPECT_EQ(result.status, CffStatus::ok) << c.name;
    EXPECT_TRUE(result.bounds.hasOutline) << c.name;
    EXPECT_EQ(boundsOf(result), c.expected) << c.name;
  }
}

TEST(CffCharstringLines, NothingDrawnGivesNoOutline) {
  // An empty glyph is a success without an outline, unlike a fault, which has its own status. The
  // third charstring adds hints and two moves to (30, 40), which draw nothing either.
  for (const Tokens& tokens : {Tokens{"endchar"}, Tokens{100, 100, "rmoveto", "endchar"},
                               Tokens{0, 10, "hstem", 30, "hmoveto", 40, "vmoveto", "endchar"}}) {
    const Result result = charstringBounds(tokens);
    EXPECT_EQ(result.status, CffStatus::ok);
    EXPECT_FALSE(result.bounds.hasOutline);
    EXPECT_EQ(boundsOf(result), (Whole{0, 0, 0, 0}));
  }
}

TEST(CffCharstringLines, EveryNumberForm) {
  struct Case {
    Token value;
    double expected;
  };
  // The values sit at the limits of the encodings: one byte holds -107 to 107, two bytes reach
  // 1131 either way, 28 introduces a 16-bit integer, and the fixed form has 16 bits of fraction.
  const std::vector<Case> cases = {
      {0, 0},
      {107, 107},
      {-107, -107},
      {108, 108},
      {1131, 1131},
      {-108, -108},
      {-1131, -1131},
      {1132, 1132},  // 28 from here
      {-32768, -32768},
      {32767, 32767},
      {fixed(0.25), 0.25},
      {fixed(-1.5), -1.5},
      {fixed(30000.5), 30000.5},
  };
  for (const Case& c : cases) {
    // The number is the x of a moveto and the line goes right from there, so xMin is the number
    // itself. At this em 0.25 and -1.5 come out whole and are compared without rounding.
    const Result result = charstringBounds({c.value, 0, "rmoveto", 1, 0, "rlineto"}, kFineEm);
    ASSERT_EQ(result.status, CffStatus::ok) << c.expected;
    EXPECT_EQ(result.bounds.xMin, static_cast<int>(c.expected * kFine)) << c.expected;
  }
}

// --- curves -------------------------------------------------------------------------------------

struct CurveCase {
  const char* name;
  Tokens tokens;
  std::vector<Segment> outline;  // absolute points, as the Type 2 operators define them
};

const std::vector<CurveCase>& curveCases() {
  // Steps that an operator leaves out are 0. hvcurveto with 100 50 80 -120 30 goes to (100, 0),
  // (150, 80) and (180, -40), the fifth number being the step across that four arguments leave
  // out. flex1 sums its first five steps: 280 across against 20 up makes the last number, 90, a
  // step across and brings y back to its start, ending at (370, 0). The higher case swaps the axes
  // and ends at (0, 370). The last argument of flex, 50, draws nothing here.
  static const std::vector<CurveCase> cases = {
      {"rrcurveto, two curves",
       {10, 20, "rmoveto", 0, 90, 100, 0, 0, -90, -50, -60, -50, 0, 0, 60, "rrcurveto"},
       {{{10, 20}, {10, 110}, {110, 110}, {110, 20}}, {{110, 20}, {60, -40}, {10, -40}, {10, 20}}}},
      {"hhcurveto",
       {0, 0, "rmoveto", 100, -150, 50, 100, "hhcurveto"},
       {{{0, 0}, {100, 0}, {-50, 50}, {50, 50}}}},
      {"hhcurveto with dy1 and two curves",
       {0, 0, "rmoveto", 20, 100, -150, 30, 100, 40, 20, -90, 10, "hhcurveto"},
       {{{0, 0}, {100, 20}, {-50, 50}, {50, 50}}, {{50, 50}, {90, 50}, {110, -40}, {120, -40}}}},
      {"vvcurveto",
       {0, 0, "rmoveto", 100, 30, -150, 100, "vvcurveto"},
       {{{0, 0}, {0, 100}, {30, -50}, {30, 50}}}},
      {"vvcurveto with dx1",
       {0, 0, "rmoveto", 15, 100, 30, -150, 100, "vvcurveto"},
       {{{0, 0}, {15, 100}, {45, -50}, {45, 50}}}},
      {"hvcurveto, 4 arguments",
       {0, 0, "rmoveto", 100, 50, 80, -120, "hvcurveto"},
       {{{0, 0}, {100, 0}, {150, 80}, {150, -40}}}},
      {"hvcurveto, 5 arguments",
       {0, 0, "rmoveto", 100, 50, 80, -120, 30, "hvcurveto"},
       {{{0, 0}, {100, 0}, {150, 80}, {180, -40}}}},
      {"hvcurveto, 8 arguments",
       {0, 0, "rmoveto", 100, 50, 80, -120, -60, -40, -90, -20, "hvcurveto"},
       {{{0, 0}, {100, 0}, {150, 80}, {150, -40}},
        {{150, -40}, {150, -100}, {110, -190}, {90, -190}}}},
      {"hvcurveto, 9 arguments",
       {0, 0, "rmoveto", 100, 50, 80, -120, -60, -40, -90, -20, 15, "hvcurveto"},
       {{{0, 0}, {100, 0}, {150, 80}, {150, -40}},
        {{150, -40}, {150, -100}, {110, -190}, {90, -175}}}},
      {"hvcurveto, 12 arguments",
       {0, 0, "rmoveto", 100, 50, 80, -120, -60, -40, -90, -20, -30, -40, 50, 60, "hvcurveto"},
       {{{0, 0}, {100, 0}, {150, 80}, {150, -40}},
        {{150, -40}, {150, -100}, {110, -190}, {90, -190}},
        {{90, -190}, {60, -190}, {20, -140}, {20, -80}}}},
      {"vhcurveto, 4 arguments",
       {0, 0, "rmoveto", 100, 50, 80, -120, "vhcurveto"},
       {{{0, 0}, {0, 100}, {50, 180}, {-70, 180}}}},
      {"vhcurveto, 5 arguments",
       {0, 0, "rmoveto", 100, 50, 80, -120, 30, "vhcurveto"},
       {{{0, 0}, {0, 100}, {50, 180}, {-70, 210}}}},
      {"vhcurveto, 9 arguments",
       {0, 0, "rmoveto", 100, 50, 80, -120, -60, -40, -90, -20, 15, "vhcurveto"},
       {{{0, 0}, {0, 100}, {50, 180}, {-70, 180}},
        {{-70, 180}, {-130, 180}, {-170, 90}, {-155, 70}}}},
      {"rcurveline",
       {0, 0, "rmoveto", 0, 90, 100, 0, 0, -90, 50, -30, "rcurveline"},
       {{{0, 0}, {0, 90}, {100, 90}, {100, 0}}, {{100, 0}, {150, -30}}}},
      {"rlinecurve",
       {0, 0, "rmoveto", 50, 0, 0, 50, 0, 90, 100, 0, 0, -90, "rlinecurve"},
       {{{0, 0}, {50, 0}}, {{50, 0}, {50, 50}}, {{50, 50}, {50, 140}, {150, 140}, {150, 50}}}},
      {"flex",
       {0, 0, "rmoveto", 20, 40, 40, 20, 40, -30, 40, 0, 40, -30, 20, -30, 50, "flex"},
       {{{0, 0}, {20, 40}, {60, 60}, {100, 30}}, {{100, 30}, {140, 30}, {180, 0}, {200, -30}}}},
      {"hflex",
       {0, 0, "rmoveto", 100, -150, 50, 100, 70, 80, 90, "hflex"},
       {{{0, 0}, {100, 0}, {-50, 50}, {50, 50}}, {{50, 50}, {120, 50}, {200, 0}, {290, 0}}}},
      {"hflex1",
       {0, 0, "rmoveto", 30, 80, 40, -20, 60, 70, 80, -20, 90, "hflex1"},
       {{{0, 0}, {30, 80}, {70, 60}, {130, 60}}, {{130, 60}, {200, 60}, {280, 40}, {370, 0}}}},
      {"flex1, wider than high",
       {0, 0, "rmoveto", 30, 90, 40, -20, 60, 0, 70, 0, 80, -50, 90, "flex1"},
       {{{0, 0}, {30, 90}, {70, 70}, {130, 70}}, {{130, 70}, {200, 70}, {280, 20}, {370, 0}}}},
      {"flex1, higher than wide",
       {0, 0, "rmoveto", 90, 30, -20, 40, 0, 60, 0, 70, -50, 80, 90, "flex1"},
       {{{0, 0}, {90, 30}, {70, 70}, {70, 130}}, {{70, 130}, {70, 200}, {20, 280}, {0, 370}}}},
  };
  return cases;
}

TEST(CffCharstringCurves, BoundsReachTheExtremesBetweenTheControlPoints) {
  for (const CurveCase& c : curveCases()) {
    Tokens tokens = c.tokens;
    tokens.push_back("endchar");
    const Result result = charstringBounds(tokens, kFineEm);
    ASSERT_EQ(result.status, CffStatus::ok) << c.name;
    ASSERT_TRUE(result.bounds.hasOutline) << c.name;
    // The expected box comes from the points in the table and not from the tokens, so a misread
    // argument cannot slip into both sides.
    const Whole expected = rounded(sampledBox(c.outline, scale(kFine)));
    EXPECT_EQ(boundsOf(result), expected) << c.name;
    // Each case has an extreme that the control points overshoot.
    EXPECT_NE(rounded(controlBox(c.outline, scale(kFine))), expected) << c.name;
  }
}

// --- FontMatrix ---------------------------------------------------------------------------------

TEST(CffFontMatrix, SkewRotationAndOffsetApplyBeforeTheExtremes) {
  const Tokens curve = {10,  20,  "rmoveto", 0, 90, 100, 0,           0,        -90,
                        -50, -60, -50,       0, 0,  60,  "rrcurveto", "endchar"};
  const std::vector<Segment> outline = {{{10, 20}, {10, 110}, {110, 110}, {110, 20}},
                                        {{110, 20}, {60, -40}, {10, -40}, {10, 20}}};
  struct Case {
    const char* name;
    std::vector<Operand> fontMatrix;
    Matrix inUnits;  // at unitsPerEm 1000 * 64
  };
  // inUnits is fontMatrix times 64000: 0.001 becomes 64 and 0.0006 becomes 38.4. Skew and rotation
  // move the place on the curve where x or y is extreme, so mapping the corners of a box found
  // beforehand could give too large a result. The negative scales of the mirror swap the least and
  // greatest values.
  const std::vector<Case> cases = {
      {"skew and offset",
       {real("0.001"), 0, real("0.0005"), real("0.001"), real("0.01"), real("0.02")},
       {64, 0, 32, 64, 640, 1280}},
      {"rotation",
       {real("0.0008"), real("0.0006"), real("-0.0006"), real("0.0008"), 0, 0},
       {51.2, 38.4, -38.4, 51.2, 0, 0}},
      {"mirror", {real("-0.001"), 0, 0, real("-0.002"), 0, 0}, {-64, 0, 0, -128, 0, 0}},
  };
  for (const Case& c : cases) {
    CffRecipe recipe;
    recipe.fontMatrix = c.fontMatrix;
    const Result result = charstringBounds(curve, kFineEm, recipe);
    ASSERT_EQ(result.status, CffStatus::ok) << c.name;
    EXPECT_EQ(boundsOf(result), rounded(sampledBox(outline, c.inUnits))) << c.name;
  }
}

TEST(CffFontMatrix, UnitsFollowTheEmSize) {
  CffRecipe recipe;
  recipe.fontMatrix = {real("0.0005"), 0, 0, real("0.0005"), 0, 0};  // 2000 units to the em
  // 1077 is a step up from -300, so the line ends at (333, 777). Scaled by 1.024, the sides other
  // than 0 are farther than 1/1024 from a whole number and show the outward rounding.
  const Tokens line = {0, -300, "rmoveto", 333, 1077, "rlineto", "endchar"};
  const Result atEm2048 = charstringBounds(line, 2048, recipe);
  ASSERT_EQ(atEm2048.status, CffStatus::ok);
  // 333 * 2048 / 2000 = 340.992, -300 * 1.024 = -307.2, 777 * 1.024 = 795.648
  EXPECT_EQ(boundsOf(atEm2048), (Whole{0, -308, 341, 796}));
  recipe.fontMatrix = {real("5E-4"), 0, 0, real("5E-4"), 0, 0};  // the same in another form
  EXPECT_EQ(boundsOf(charstringBounds(line, 2048, recipe)), boundsOf(atEm2048));
  // The default matrix at 1000 units is exact, as is 0.001 written out.
  recipe.fontMatrix = {real("0.001"), 0, 0, real("0.001"), 0, 0};
  EXPECT_EQ(boundsOf(charstringBounds(line, 1000, recipe)), (Whole{0, -300, 333, 777}));
  EXPECT_EQ(boundsOf(charstringBounds(line, 1000)), (Whole{0, -300, 333, 777}));
}

// --- rounding -----------------------------------------------------------------------------------

TEST(CffRounding, OutwardUnlessWithinOneOver1024OfAWholeNumber) {
  struct Case {
    double y;  // exact in 16.16
    int yMin, yMax;
  };
  // 1/1024 is 64 steps of 1/65536, so 64 and 65 lie on the margin and one step past it. At 65
  // steps below 10 the value goes down to 9 and up to 10; at 65 steps below -10 it goes down to
  // -11 and up to -10.
  const std::vector<Case> cases = {
      {10 + 64 / 65536.0, 10, 10},     // 1/1024 above: counts as 10
      {10 + 65 / 65536.0, 10, 11},     // just beyond
      {10 - 64 / 65536.0, 10, 10},     // 1/1024 below
      {10 - 65 / 65536.0, 9, 10},      // just beyond
      {-10 - 65 / 65536.0, -11, -10},  // below a negative number
      {-10 + 64 / 65536.0, -10, -10}, {10.5, 10, 11}, {0, 0, 0},
  };
  for (const Case& c : cases) {
    // A level line has a single y, so yMin and yMax are the same value rounded down and up.
    const Result result = charstringBounds({0, fixed(c.y), "rmoveto", 10, 0, "rlineto"});
    ASSERT_EQ(result.status, CffStatus::ok) << c.y;
    EXPECT_EQ(result.bounds.yMin, c.yMin) << c.y;
    EXPECT_EQ(result.bounds.yMax, c.yMax) << c.y;
  }
}

// --- width --------------------------------------------------------------------------------------

TEST(CffWidth, TheFirstStackClearingOperatorMayTakeTheWidth) {
  CffRecipe recipe;
  // 500 is the width of a glyph that gives none, and 600 is added to the number of a glyph that
  // does: 77 gives 677 and -77 gives 523.
  recipe.privateDict = PrivateRecipe{Operand(500), Operand(600), {}, {}};
  struct Case {
    const char* name;
    Tokens tokens;
    double width;
    Whole bounds;  // the width is no coordinate: the line starts where the moveto says
  };
  const Tokens line = {5, 5, "rlineto", "endchar"};
  // The width is told by the count and comes before the operator's own arguments: a third number
  // for rmoveto, a second for hmoveto or vmoveto, a first for endchar, an odd count for stem
  // hints. At hintmask 77 0 10 is a width and one stem, so the mask is one byte; counting 77 as
  // part of a stem would upset both.
  const std::vector<Case> cases = {
      {"endchar alone", {"endchar"}, 500, {0, 0, 0, 0}},
      {"endchar with a width", {77, "endchar"}, 677, {0, 0, 0, 0}},
      {"rmoveto", joined({{77, 10, 20, "rmoveto"}, line}), 677, {10, 20, 15, 25}},
      {"rmoveto without", joined({{10, 20, "rmoveto"}, line}), 500, {10, 20, 15, 25}},
      {"hmoveto", joined({{-77, 10, "hmoveto"}, line}), 523, {10, 0, 15, 5}},
      {"vmoveto", joined({{77, 10, "vmoveto"}, line}), 677, {0, 10, 5, 15}},
      {"hstem with an odd count",
       joined({{77, 0, 10, "hstem", 10, 20, "rmoveto"}, line}),
       677,
       {10, 20, 15, 25}},
      {"vstemhm with an even count",
       joined({{0, 10, "vstemhm", 10, 20, "rmoveto"}, line}),
       500,
       {10, 20, 15, 25}},
      {"hintmask after implicit vstems",
       joined({{77, 0, 10, "hintmask", raw({0x80}), 10, 20, "rmoveto"}, line}),
       677,
       {10, 20, 15, 25}},
      {"a fraction", {fixed(0.5), "endchar"}, 600.5, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const Result result = charstringBounds(c.tokens, 1000, recipe);
    ASSERT_EQ(result.status, CffStatus::ok) << c.name;
    EXPECT_DOUBLE_EQ(result.bounds.width, c.width) << c.name;
    EXPECT_EQ(boundsOf(result), c.bounds) << c.name;
  }
  // Once the first such operator has passed, an extra argument is an error.
  EXPECT_EQ(charstringBounds({10, 20, "rmoveto", 77, "endchar"}, 1000, recipe).status,
            CffStatus::argumentCount);
  // The even count of the hstem says that the glyph has no width of its own, and the question is
  // not asked again. The same three numbers before rmoveto are valid above, where rmoveto comes
  // first.
  EXPECT_EQ(
      charstringBounds({0, 10, "hstem", 77, 10, 20, "rmoveto", "endchar"}, 1000, recipe).status,
      CffStatus::argumentCount);
}

}  // namespace
