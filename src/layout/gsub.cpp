#include "layout/gsub.h"

#include <cstring>

#include "base/console.h"
#include "pl/comments.h"

namespace orvale {

namespace {

constexpr std::uint16_t kLigatureSubstitution = 4;
constexpr int kCommentLevel = 1;

// The ligature records (and covered glyphs) visited per table at most, checks and searches
// included: offsets can point at the same LigatureSet over and over, so a small table could
// otherwise ask for billions of visits.
constexpr long kLigatureStepMax = 1L << 22;

// One search of a GSUB table: for the ligature rules, or for the ligatures of glyphs of the set.
struct LigatureSearch {
  FontJob* job;
  const GlyphClasses* classes;
  const LayoutGlyphs* glyphs;
  GsubWork* tables;
  LigatureRules* rules;        // the rules, when they are sought
  SetLigatures* setLigatures;  // the ligatures of glyphs of the set, when they are sought
};

// Counts one visit; false once the visits are used up.
bool step(LigatureSearch& work) {
  GsubWork& tables = *work.tables;
  if (tables.stepsLeft == 0) {
    tables.outOfSteps = true;
    return false;
  }
  --tables.stepsLeft;
  return true;
}

// Ligature: 0 uint16 ligatureGlyph, 2 uint16 componentCount,
//           4 uint16 componentGlyphIDs[componentCount - 1] (the components after the first,
//           which is the covered glyph)
struct Ligature {
  TableView view;
  std::uint16_t glyph;
  std::uint16_t componentCount;
  std::uint16_t component(std::uint16_t i) const {  // i from 1 on; 0 is the covered glyph
    std::uint16_t value = 0;
    view.u16(4 + 2u * (i - 1u), value);
    return value;
  }
};

// Reads ligature j of the LigatureSet; false when it does not fit (an offset of 0 points at no
// ligature).
// LigatureSet: 0 uint16 ligatureCount, 2 Offset16 ligatureOffsets[ligatureCount] (from the set)
bool readLigature(TableView set, std::uint16_t j, Ligature& ligature) {
  std::uint16_t offset = 0;
  set.u16(2 + 2u * j, offset);
  if (offset == 0 || !set.part(offset, ligature.view) || !ligature.view.u16(0, ligature.glyph) ||
      !ligature.view.u16(2, ligature.componentCount)) {
    return false;
  }
  const std::uint32_t after = ligature.componentCount > 0 ? ligature.componentCount - 1u : 0u;
  return ligature.view.holds(4, 2 * after);
}

// The LigatureSet of coverage index; false when there is none.
bool ligatureSet(const LigatureSubtable& subtable, int index, TableView& set,
                 std::uint16_t& count) {
  std::uint16_t offset = 0;
  if (index < 0 || index >= subtable.setCount) return false;
  subtable.view.u16(6 + 2u * static_cast<std::uint32_t>(index), offset);
  return offset != 0 && subtable.view.part(offset, set) && set.u16(0, count);
}

// LigatureSubstFormat1: 0 uint16 format = 1, 2 Offset16 coverage, 4 uint16 ligatureSetCount,
//                       6 Offset16 ligatureSetOffsets[ligatureSetCount] (from the subtable)
// Checks every LigatureSet and Ligature before the subtable is used; false when one does not fit
// (or the visits ran out).
bool checkLigatureSubst(LigatureSearch& work, TableView view, LigatureSubtable& subtable) {
  std::uint16_t coverageOffset = 0;
  if (!view.u16(2, coverageOffset) || !view.u16(4, subtable.setCount) ||
      !view.holds(6, 2u * subtable.setCount) ||
      !readCoverage(view, coverageOffset, subtable.coverage)) {
    return false;
  }
  subtable.view = view;
  for (std::uint16_t i = 0; i < subtable.setCount; ++i) {
    std::uint16_t offset = 0;
    TableView set;
    std::uint16_t count = 0;
    view.u16(6 + 2u * i, offset);
    if (offset == 0) continue;
    if (!view.part(offset, set) || !set.u16(0, count) || !set.holds(2, 2u * count)) return false;
    for (std::uint16_t j = 0; j < count; ++j) {
      Ligature ligature;
      if (!step(work) || !readLigature(set, j, ligature)) return false;
    }
  }
  return true;
}

// Whether none of the ligature's components is a glyph that the lookup's flags skip.
bool componentsMatchable(const LigatureSearch& work, const LookupFlags& flags, std::uint16_t first,
                         const Ligature& ligature) {
  if (lookupSkipsGlyph(*work.classes, flags, first)) return false;
  for (std::uint16_t i = 1; i < ligature.componentCount; ++i) {
    if (lookupSkipsGlyph(*work.classes, flags, ligature.component(i))) return false;
  }
  return true;
}

// The glyph that the chosen lookups make of the first componentCount components of target (the
// first ligature found with exactly those components); false when there is none.
bool ligatureOfLeading(LigatureSearch& work, std::uint16_t first, const Ligature& target,
                       std::uint16_t componentCount, std::uint16_t& glyph) {
  for (int s = 0; s < work.tables->subtableCount; ++s) {
    const LigatureSubtable& subtable = work.tables->subtables[s];
    TableView set;
    std::uint16_t count = 0;
    if (!ligatureSet(subtable, coverageIndex(subtable.coverage, first), set, count)) continue;
    for (std::uint16_t j = 0; j < count; ++j) {
      Ligature candidate;
      if (!step(work)) return false;
      if (!readLigature(set, j, candidate) || candidate.componentCount != componentCount) continue;
      bool same = true;
      for (std::uint16_t i = 1; i < componentCount && same; ++i) {
        same = candidate.component(i) == target.component(i);
      }
      if (same && componentsMatchable(work, subtable.flags, first, candidate)) {
        glyph = candidate.glyph;
        return true;
      }
    }
  }
  return false;
}

// Whether a shaper, given the ligature's components alone, makes this ligature of them: no
// ligature it tries first (in an earlier subtable, or before it in its LigatureSet) matches them
// or the first ones of them.
bool reachedFirst(LigatureSearch& work, const LigatureSubtable& subtable, std::uint16_t first,
                  const Ligature& target, std::uint16_t place) {
  const GsubWork& tables = *work.tables;
  const auto last = static_cast<int>(&subtable - tables.subtables);
  for (int s = 0; s <= last; ++s) {
    const LigatureSubtable& earlier = tables.subtables[s];
    TableView set;
    std::uint16_t count = 0;
    if (!ligatureSet(earlier, coverageIndex(earlier.coverage, first), set, count)) continue;
    const std::uint16_t end = s == last ? place : count;
    for (std::uint16_t j = 0; j < end; ++j) {
      Ligature candidate;
      if (!step(work)) return false;
      if (!readLigature(set, j, candidate) || candidate.componentCount < 2 ||
          candidate.componentCount > target.componentCount) {
        continue;
      }
      bool prefix = true;
      for (std::uint16_t i = 1; i < candidate.componentCount && prefix; ++i) {
        prefix = candidate.component(i) == target.component(i);
      }
      if (prefix && componentsMatchable(work, earlier.flags, first, candidate)) return false;
    }
  }
  return true;
}

bool inSet(const LigatureSearch& work, std::uint16_t glyph, int& slot) {
  slot = slotOfGlyph(*work.glyphs, glyph);
  return slot >= 0;
}

// Adds the rule unless its pair has one; false once the list is full.
bool addRule(LigatureSearch& work, std::uint16_t first, std::uint16_t second,
             std::uint16_t ligature) {
  int firstSlot = 0;
  int secondSlot = 0;
  inSet(work, first, firstSlot);
  inSet(work, second, secondSlot);
  std::uint64_t& word = work.tables->ruled[firstSlot][secondSlot / 64];
  const std::uint64_t bit = std::uint64_t{1} << (secondSlot % 64);
  if ((word & bit) != 0) return true;
  LigatureRules& rules = *work.rules;
  if (rules.count == kLigatureRuleMax) {
    rules.full = true;
    return false;
  }
  word |= bit;
  rules.rule[rules.count++] = LigatureRule{first, second, ligature};
  return true;
}

// The rules of the ligatures of one covered glyph; false once the list is full.
bool takeLigatures(LigatureSearch& work, const LigatureSubtable& subtable, std::uint16_t first,
                   int index) {
  TableView set;
  std::uint16_t count = 0;
  if (!ligatureSet(subtable, index, set, count)) return true;
  int slot = 0;
  for (std::uint16_t j = 0; j < count; ++j) {
    Ligature ligature;
    if (!step(work)) return true;
    if (!readLigature(set, j, ligature) || ligature.componentCount < 2 ||
        !inSet(work, ligature.glyph, slot) ||
        !inSet(work, ligature.component(ligature.componentCount - 1), slot) ||
        !componentsMatchable(work, subtable.flags, first, ligature)) {
      continue;
    }
    const std::uint16_t last = ligature.component(ligature.componentCount - 1);
    std::uint16_t leading = first;
    if (ligature.componentCount > 2 &&
        !ligatureOfLeading(work, first, ligature, ligature.componentCount - 1, leading)) {
      continue;
    }
    if (!inSet(work, leading, slot) || !reachedFirst(work, subtable, first, ligature, j)) continue;
    if (!addRule(work, leading, last, ligature.glyph)) return false;
  }
  return true;
}

// Lists the ligatures of one covered glyph whose components are all in the set; false once the
// list is full.
bool listLigatures(LigatureSearch& work, const LigatureSubtable& subtable, std::uint16_t first,
                   int index) {
  TableView set;
  std::uint16_t count = 0;
  int slot = 0;
  if (!inSet(work, first, slot) || !ligatureSet(subtable, index, set, count)) return true;
  SetLigatures& list = *work.setLigatures;
  for (std::uint16_t j = 0; j < count; ++j) {
    Ligature ligature;
    if (!step(work)) return true;
    if (!readLigature(set, j, ligature) || ligature.componentCount < 2 ||
        ligature.componentCount > kLigatureComponentMax ||
        !componentsMatchable(work, subtable.flags, first, ligature)) {
      continue;
    }
    SetLigature entry{};
    entry.component[0] = first;
    bool inside = true;
    for (std::uint16_t i = 1; i < ligature.componentCount && inside; ++i) {
      entry.component[i] = ligature.component(i);
      inside = inSet(work, entry.component[i], slot);
    }
    if (!inside || !reachedFirst(work, subtable, first, ligature, j)) continue;
    if (list.count == kSetLigatureMax) return false;
    entry.componentCount = ligature.componentCount;
    entry.glyph = ligature.glyph;
    list.ligature[list.count++] = entry;
  }
  return true;
}

// Goes through the covered glyphs in coverage order, visiting each with its coverage index;
// false once the visit says the list is full.
template <typename Visit>
bool visitSubtable(LigatureSearch& work, const LigatureSubtable& subtable, Visit visit) {
  const Coverage& coverage = subtable.coverage;
  for (std::uint16_t i = 0; i < coverage.count; ++i) {
    if (coverage.format == 1) {
      std::uint16_t glyph = 0;
      coverage.view.u16(4 + 2u * i, glyph);
      if (!visit(work, subtable, glyph, i)) return false;
      continue;
    }
    std::uint16_t start = 0;
    std::uint16_t end = 0;
    std::uint16_t startIndex = 0;
    coverage.view.u16(4 + 6u * i, start);
    coverage.view.u16(6 + 6u * i, end);
    coverage.view.u16(8 + 6u * i, startIndex);
    // Only the glyphs whose index has a LigatureSet matter.
    for (std::uint32_t glyph = start; glyph <= end; ++glyph) {
      const std::uint32_t index = startIndex + (glyph - start);
      if (index >= subtable.setCount || !step(work)) break;
      if (!visit(work, subtable, static_cast<std::uint16_t>(glyph), static_cast<int>(index))) {
        return false;
      }
    }
  }
  return true;
}

// Visits every kept subtable in order until the visits run out or the list is full.
template <typename Visit>
void visitSubtables(LigatureSearch& work, Visit visit) {
  GsubWork& tables = *work.tables;
  for (int s = 0; s < tables.subtableCount && !tables.outOfSteps; ++s) {
    if (!visitSubtable(work, tables.subtables[s], visit)) break;
  }
}

// Keeps the checked ligature subtables of the chosen lookups in LookupList order.
void collectSubtables(LigatureSearch& work, const LookupChoice& choice) {
  FontJob& job = *work.job;
  GsubWork& tables = *work.tables;
  for (std::uint32_t index = 0; index < choice.lookupCount; ++index) {
    const auto lookupIndex = static_cast<std::uint16_t>(index);
    if (!isChosen(choice, lookupIndex)) continue;
    Lookup lookup;
    if (!readLookup(job, choice, lookupIndex, kGsubExtension, tables.damage, lookup) ||
        lookup.type != kLigatureSubstitution) {
      continue;
    }
    for (std::uint16_t i = 0; i < lookup.subtableCount; ++i) {
      TableView view;
      if (!lookupSubtable(job, lookup, i, tables.damage, view)) continue;
      if (tables.subtableCount == kLigatureSubtableMax) {
        reportFault(job,
                    "The `GSUB' table has over %d ligature subtables; the rest were not read.\n",
                    kLigatureSubtableMax);
        return;
      }
      LigatureSubtable& subtable = tables.subtables[tables.subtableCount];
      subtable.flags = lookup.flags;
      std::uint16_t format = 0;
      view.u16(0, format);
      if (format != 1) {
        skipDamaged(job, tables.damage, "lookup %u, subtable %u has format %u", lookupIndex, i,
                    format);
        continue;
      }
      if (!checkLigatureSubst(work, view, subtable)) {
        if (tables.outOfSteps) return;
        skipDamaged(job, tables.damage, "lookup %u, subtable %u does not fit the table",
                    lookupIndex, i);
        continue;
      }
      ++tables.subtableCount;
    }
  }
}

}  // namespace

void startGsub(TableView gsub, const Location* location, GsubWork& tables) {
  tables.subtableCount = 0;
  tables.location = location;
  tables.damage = noDamage(makeTag("GSUB"));
  tables.stepsLeft = kLigatureStepMax;
  tables.outOfSteps = false;
  if (gsub.length() != 0) bufferTable(gsub);
}

void readLigatureSubtables(FontJob& job, TableView gsub, GsubWork& tables) {
  tables.subtableCount = 0;
  if (gsub.length() == 0) return;
  LigatureSearch work{&job, nullptr, nullptr, &tables, nullptr, nullptr};
  if (chooseLookups(job, gsub, makeTag("liga"), tables.location, tables.damage, tables.choice)) {
    collectSubtables(work, tables.choice);
  }
}

void listSetLigatures(const GlyphClasses& classes, const LayoutGlyphs& glyphs, GsubWork& tables,
                      SetLigatures& ligatures) {
  ligatures.count = 0;
  LigatureSearch work{nullptr, &classes, &glyphs, &tables, nullptr, &ligatures};
  visitSubtables(work, listLigatures);
}

void takeLigatureRules(FontJob& job, const GlyphClasses& classes, const LayoutGlyphs& glyphs,
                       LigatureRules& rules, GsubWork& tables) {
  rules.count = 0;
  rules.full = false;
  std::memset(tables.ruled, 0, sizeof tables.ruled);
  LigatureSearch work{&job, &classes, &glyphs, &tables, &rules, nullptr};
  visitSubtables(work, takeLigatures);
  if (rules.full) {
    infoComment(job, kCommentLevel, "Ligature rules: room for %d only; the rest are left out",
                kLigatureRuleMax);
  }
  infoComment(job, kCommentLevel, "Ligature rules: %d", rules.count);
}

void endGsub(FontJob& job, const GsubWork& tables) {
  if (tables.outOfSteps) {
    reportFault(job,
                "The `GSUB' table asks for over %ld ligature visits; the rest were not read.\n",
                kLigatureStepMax);
  }
  warnIfDamaged(job, tables.damage);
}

void readGsubLigatures(FontJob& job, TableView gsub, const GlyphClasses& classes,
                       const LayoutVariations& variations, const LayoutGlyphs& glyphs,
                       LigatureRules& rules, GsubWork& tables) {
  rules.count = 0;
  rules.full = false;
  if (gsub.length() == 0) return;
  startGsub(gsub, variations.active ? &variations.location : nullptr, tables);
  readLigatureSubtables(job, gsub, tables);
  takeLigatureRules(job, classes, glyphs, rules, tables);
  endGsub(job, tables);
}

}  // namespace orvale
