#include "latex/family_plan.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace orvale {

namespace {

// A shape a series lacks, taken from another shape of the same series when the series has a
// font of that one. Rows of one shape are tried in order; new shapes (small capitals in italic,
// say) come in as rows here.
struct ShapeRule {
  const char* shape;
  const char* from;
  bool warned;  // LaTeX's own warning when it is taken (sub), as for small capitals
};
constexpr ShapeRule kShapeRules[] = {
    {"sl", "it", false},     {"it", "sl", false},     {"sc", "n", true},
    {"scsl", "scit", false}, {"scit", "scsl", false},
};

constexpr int kRegularWeight = 4;
constexpr int kRegularWidth = 5;
constexpr int kBoldEnough = 6;  // the weight from which a series stands in for bx

const ShapeDeclaration* find(const FamilyPlan& plan, const char* series, const char* shape) {
  for (int i = 0; i < plan.declarationCount; ++i) {
    const ShapeDeclaration& declaration = plan.declarations[i];
    if (std::strcmp(declaration.series, series) == 0 &&
        std::strcmp(declaration.shape, shape) == 0) {
      return &declaration;
    }
  }
  return nullptr;
}

bool hasSeries(const FamilyMember* members, int count, const char* series) {
  for (int i = 0; i < count; ++i) {
    if (std::strcmp(members[i].series.name, series) == 0) return true;
  }
  return false;
}

void add(FamilyPlan& plan, const char* series, const char* shape, int font,
         const char* targetSeries, const char* targetShape, bool warned) {
  if (plan.declarationCount == kDeclarationMax) return;  // more than the fonts can make
  ShapeDeclaration& declaration = plan.declarations[plan.declarationCount++];
  std::snprintf(declaration.series, sizeof declaration.series, "%s", series);
  std::snprintf(declaration.shape, sizeof declaration.shape, "%s", shape);
  declaration.font = font;
  std::snprintf(declaration.targetSeries, sizeof declaration.targetSeries, "%s", targetSeries);
  std::snprintf(declaration.targetShape, sizeof declaration.targetShape, "%s", targetShape);
  declaration.warned = warned;
}

// Declares series/shape as what target declares: the same font, or the same substitution.
void addLike(FamilyPlan& plan, const char* series, const ShapeDeclaration& target) {
  if (target.font >= 0) {
    add(plan, series, target.shape, -1, target.series, target.shape, false);
  } else {
    add(plan, series, target.shape, -1, target.targetSeries, target.targetShape, target.warned);
  }
}

// Whether member i is the first of its series among the members declared.
bool firstOfSeries(const FamilyMember* members, int i, const FamilyPlan& plan) {
  for (int j = 0; j < i; ++j) {
    if (std::strcmp(members[j].series.name, members[i].series.name) == 0) return false;
  }
  for (int k = 0; k < plan.leftOutCount; ++k) {
    if (plan.leftOut[k].font == i) return false;
  }
  return true;
}

// The member whose series stands in for a missing one: among the fonts of the family, the one
// that `better' prefers, the first one of equals.
template <typename Better>
const FamilyMember* bestSeries(const FamilyMember* members, int count, Better better) {
  const FamilyMember* best = nullptr;
  for (int i = 0; i < count; ++i) {
    if (best == nullptr || better(members[i].series, best->series)) best = &members[i];
  }
  return best;
}

// Declares every shape of the series from as the series name, when the family has no font of
// that series.
void addSeriesLike(FamilyPlan& plan, const char* name, const char* from) {
  const int declared = plan.declarationCount;
  for (int i = 0; i < declared; ++i) {
    const ShapeDeclaration target = plan.declarations[i];
    if (std::strcmp(target.series, from) == 0 && find(plan, name, target.shape) == nullptr) {
      addLike(plan, name, target);
    }
  }
}

}  // namespace

const ShapeDeclaration* findDeclaration(const FamilyPlan& plan, const char* series,
                                        const char* shape) {
  return find(plan, series, shape);
}

void planFamily(const FamilyMember* members, int count, FamilyPlan& plan) {
  plan.declarationCount = 0;
  plan.leftOutCount = 0;
  if (count > kFamilyFontMax) count = kFamilyFontMax;
  for (int i = 0; i < count; ++i) {
    const ShapeDeclaration* taken = find(plan, members[i].series.name, members[i].shape);
    if (taken != nullptr) {
      plan.leftOut[plan.leftOutCount++] = LeftOutFont{i, taken->font};
      continue;
    }
    add(plan, members[i].series.name, members[i].shape, i, "", "", false);
  }

  // The shapes each series lacks, from its other shapes.
  for (int i = 0; i < count; ++i) {
    if (!firstOfSeries(members, i, plan)) continue;
    const char* const series = members[i].series.name;
    for (const ShapeRule& rule : kShapeRules) {
      if (find(plan, series, rule.shape) != nullptr) continue;
      const ShapeDeclaration* from = find(plan, series, rule.from);
      if (from != nullptr && from->font >= 0) {
        add(plan, series, rule.shape, -1, series, rule.from, rule.warned);
      }
    }
  }
  if (count == 0) return;

  // \bfseries asks for bx: b, else the boldest series of weight 600 or more (the width nearest
  // to medium among equals).
  if (!hasSeries(members, count, "bx")) {
    const FamilyMember* const bold =
        bestSeries(members, count, [](const Series& a, const Series& b) {
          if (a.weight != b.weight) return a.weight > b.weight;
          return std::abs(a.width - kRegularWidth) < std::abs(b.width - kRegularWidth);
        });
    if (hasSeries(members, count, "b")) {
      addSeriesLike(plan, "bx", "b");
    } else if (bold->series.weight >= kBoldEnough) {
      addSeriesLike(plan, "bx", bold->series.name);
    }
  }

  // \mdseries asks for m: the series nearest to regular, weight first, then width (the lighter
  // and the narrower among equals).
  if (!hasSeries(members, count, "m")) {
    const FamilyMember* const regular =
        bestSeries(members, count, [](const Series& a, const Series& b) {
          const int weightA = std::abs(a.weight - kRegularWeight);
          const int weightB = std::abs(b.weight - kRegularWeight);
          if (weightA != weightB) return weightA < weightB;
          const int widthA = std::abs(a.width - kRegularWidth);
          const int widthB = std::abs(b.width - kRegularWidth);
          if (widthA != widthB) return widthA < widthB;
          if (a.weight != b.weight) return a.weight < b.weight;
          return a.width < b.width;
        });
    addSeriesLike(plan, "m", regular->series.name);
  }
}

}  // namespace orvale
