// Ligatures from GSUB: the ligature substitutions (lookup type 4, also inside extension lookups)
// of the `liga' feature among the glyphs of a set, as rules of two inputs, the way a TeX
// LIGTABLE builds a ligature of three or more glyphs out of two at a time. The table is read in
// steps, so that the glyphs of the set may change between them (a code may take the glyph of a
// ligature before the rules are made).
#pragma once

#include <cstdint>

#include "base/font_job.h"
#include "base/table_view.h"
#include "layout/coverage.h"
#include "layout/gdef.h"
#include "layout/layout.h"
#include "layout/lookups.h"

namespace orvale {

// One rule: the first and second glyph make the ligature glyph.
struct LigatureRule {
  std::uint16_t first;
  std::uint16_t second;
  std::uint16_t ligature;
};

// The rules kept at most; past that the rest are left out with a comment.
constexpr int kLigatureRuleMax = 4096;

struct LigatureRules {
  LigatureRule rule[kLigatureRuleMax];
  int count;
  bool full;  // rules were left out for want of room
};

// A checked LigatureSubst subtable of a chosen lookup.
struct LigatureSubtable {
  TableView view;
  Coverage coverage;
  std::uint16_t setCount;
  LookupFlags flags;
};

// The ligature subtables kept per table at most.
constexpr int kLigatureSubtableMax = 1024;

// What the reading of GSUB works in: the subtables it keeps, the lookups it chooses, and which
// (first, second) slot pairs have a rule; and what carries from one step to the next: the
// damaged parts and the visits left. It lives in the conversion's workspace.
struct GsubWork {
  LigatureSubtable subtables[kLigatureSubtableMax];
  int subtableCount;
  LookupChoice choice;
  std::uint64_t ruled[kLayoutGlyphMax][kLayoutGlyphMax / 64];
  LayoutDamage damage;
  long stepsLeft;
  bool outOfSteps;           // a visit was refused
  const Location* location;  // a variable font's location for FeatureVariations, or nullptr
};

// A ligature whose components are all glyphs of the set; its glyph may lie outside the set.
constexpr int kLigatureComponentMax = 8;
struct SetLigature {
  std::uint16_t component[kLigatureComponentMax];
  std::uint16_t componentCount;
  std::uint16_t glyph;
};
constexpr int kSetLigatureMax = 1024;
struct SetLigatures {
  SetLigature ligature[kSetLigatureMax];
  int count;
};

// The rules among the glyphs of the set from the GSUB table (the view may be empty), in lookup,
// subtable, coverage and ligature order, one per (first, second) pair. A ligature c1 c2 -> L
// gives that rule when c1, c2 and L are in the set; a ligature c1 ... cn -> L of three or more
// gives M cn -> L when the chosen lookups ligate c1 ... c(n-1) to M and M, cn and L are in the
// set. A glyph that the lookup's flags skip is no component. At a location of a variable font,
// the features are those its FeatureVariations give there. Under -i it says the script, the
// lookups read, each damaged part skipped and the number of rules; a damaged part gives one
// console warning.
void readGsubLigatures(FontJob& job, TableView gsub, const GlyphClasses& classes,
                       const LayoutVariations& variations, const LayoutGlyphs& glyphs,
                       LigatureRules& rules, GsubWork& tables);

// The same in steps: startGsub, then readLigatureSubtables (the script, the lookups and the
// checked subtables of `liga'), then any of listSetLigatures and takeLigatureRules, as often as
// the set changes, and endGsub for the console warnings. Other readers of the table (the
// substitutions of other features) count their damaged parts in tables.damage in between. The
// location (nullptr for none) is a variable font's, whose FeatureVariations choose the lookups.
void startGsub(TableView gsub, const Location* location, GsubWork& tables);
void readLigatureSubtables(FontJob& job, TableView gsub, GsubWork& tables);
// The ligatures whose components are all glyphs of the set (none of them one that the lookup's
// flags skip), in the order a shaper tries them: lookup, subtable, coverage, ligature. At most
// kSetLigatureMax of them, and of at most kLigatureComponentMax components.
void listSetLigatures(const GlyphClasses& classes, const LayoutGlyphs& glyphs, GsubWork& tables,
                      SetLigatures& ligatures);
void takeLigatureRules(FontJob& job, const GlyphClasses& classes, const LayoutGlyphs& glyphs,
                       LigatureRules& rules, GsubWork& tables);
void endGsub(FontJob& job, const GsubWork& tables);

}  // namespace orvale
