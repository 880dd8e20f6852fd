// The declarations of a family: a font per series and shape (a second font of the same series
// and shape left out), the shapes a series lacks from its other shapes, bx and m when the family
// has no such series, each substitution leading straight to a font.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "latex/family_plan.h"
#include "latex_fixtures.h"

namespace {

using latextest::member;
using orvale::FamilyMember;
using orvale::FamilyPlan;

// Each declaration as "series/shape=font" for a font, "series/shape>series/shape" for a silent
// substitution and "series/shape~series/shape" for one LaTeX warns of.
std::vector<std::string> declarations(const std::vector<FamilyMember>& members,
                                      std::vector<std::string>* leftOut = nullptr) {
  auto plan = std::make_unique<FamilyPlan>();
  orvale::planFamily(members.data(), static_cast<int>(members.size()), *plan);
  std::vector<std::string> result;
  for (int i = 0; i < plan->declarationCount; ++i) {
    const orvale::ShapeDeclaration& d = plan->declarations[i];
    std::string text = d.series;
    text += '/';
    text += d.shape;
    if (d.font >= 0) {
      text += '=';
      text += std::to_string(d.font);
    } else {
      text += d.warned ? '~' : '>';
      text += d.targetSeries;
      text += '/';
      text += d.targetShape;
      // A substitution leads to a font, never to another substitution.
      const orvale::ShapeDeclaration* target =
          orvale::findDeclaration(*plan, d.targetSeries, d.targetShape);
      EXPECT_TRUE(target != nullptr && target->font >= 0) << text;
    }
    result.push_back(text);
  }
  if (leftOut != nullptr) {
    for (int i = 0; i < plan->leftOutCount; ++i) {
      std::string text = std::to_string(plan->leftOut[i].font);
      text += " by ";
      text += std::to_string(plan->leftOut[i].takenBy);
      leftOut->push_back(text);
    }
  }
  return result;
}

using Lines = std::vector<std::string>;

TEST(FamilyPlan, FourStylesGetTheShapesAndSeriesLatexAsksFor) {
  EXPECT_EQ(
      declarations({member(4, 5, "n"), member(7, 5, "n"), member(4, 5, "it"), member(7, 5, "it")}),
      (Lines{"m/n=0", "b/n=1", "m/it=2", "b/it=3", "m/sl>m/it", "m/sc~m/n", "b/sl>b/it", "b/sc~b/n",
             "bx/n>b/n", "bx/it>b/it", "bx/sl>b/it", "bx/sc~b/n"}));
}

TEST(FamilyPlan, ACondensedFamilyLeadsMAndBxToItsSeries) {
  EXPECT_EQ(declarations({member(4, 3, "n"), member(7, 3, "n")}),
            (Lines{"c/n=0", "bc/n=1", "c/sc~c/n", "bc/sc~bc/n", "bx/n>bc/n", "bx/sc~bc/n",
                   "m/n>c/n", "m/sc~c/n"}));
}

TEST(FamilyPlan, BxFromTheBoldestSeriesOf600OrMore) {
  // Light and semibold: bx takes sb, m takes l.
  EXPECT_EQ(declarations({member(3, 5, "n"), member(6, 5, "n")}),
            (Lines{"l/n=0", "sb/n=1", "l/sc~l/n", "sb/sc~sb/n", "bx/n>sb/n", "bx/sc~sb/n",
                   "m/n>l/n", "m/sc~l/n"}));
  // Nothing of 600 or more: no bx; m is the nearer of l and mb, the lighter of equals.
  EXPECT_EQ(declarations({member(3, 5, "n"), member(5, 5, "n")}),
            (Lines{"l/n=0", "mb/n=1", "l/sc~l/n", "mb/sc~mb/n", "m/n>l/n", "m/sc~l/n"}));
  // Extra bold and bold condensed: the boldest (eb) of the widths, the medium width first among
  // equal weights.
  EXPECT_EQ(declarations({member(4, 5, "n"), member(8, 3, "n"), member(8, 5, "n")}),
            (Lines{"m/n=0", "ebc/n=1", "eb/n=2", "m/sc~m/n", "ebc/sc~ebc/n", "eb/sc~eb/n",
                   "bx/n>eb/n", "bx/sc~eb/n"}));
  // A b series wins over a bolder one.
  EXPECT_EQ(declarations({member(7, 5, "n"), member(9, 5, "n"), member(4, 5, "n")}),
            (Lines{"b/n=0", "ub/n=1", "m/n=2", "b/sc~b/n", "ub/sc~ub/n", "m/sc~m/n", "bx/n>b/n",
                   "bx/sc~b/n"}));
  // A family with a bx series of its own (bold and extended) keeps it.
  EXPECT_EQ(declarations({member(4, 5, "n"), member(7, 7, "n")}),
            (Lines{"m/n=0", "bx/n=1", "m/sc~m/n", "bx/sc~bx/n"}));
}

TEST(FamilyPlan, ItAndSlStandInForEachOther) {
  EXPECT_EQ(declarations({member(4, 5, "n"), member(4, 5, "sl")}),
            (Lines{"m/n=0", "m/sl=1", "m/it>m/sl", "m/sc~m/n"}));
  // Both present: neither stands in.
  EXPECT_EQ(declarations({member(4, 5, "it"), member(4, 5, "sl")}), (Lines{"m/it=0", "m/sl=1"}));
}

TEST(FamilyPlan, ASecondFontOfASeriesAndShapeIsLeftOut) {
  std::vector<std::string> leftOut;
  EXPECT_EQ(
      declarations({member(4, 5, "n"), member(4, 5, "n"), member(7, 5, "n"), member(7, 5, "n")},
                   &leftOut),
      (Lines{"m/n=0", "b/n=2", "m/sc~m/n", "b/sc~b/n", "bx/n>b/n", "bx/sc~b/n"}));
  EXPECT_EQ(leftOut, (Lines{"1 by 0", "3 by 2"}));
}

TEST(FamilyPlan, NoFontsNoDeclarations) { EXPECT_TRUE(declarations({}).empty()); }

}  // namespace
