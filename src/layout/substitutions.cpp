#include "layout/substitutions.h"

#include <cstring>

#include "base/console.h"
#include "pl/comments.h"

namespace orvale {

namespace {

constexpr std::uint16_t kSingleSubstitution = 1;
constexpr std::uint16_t kAlternateSubstitution = 3;
constexpr int kCommentLevel = 1;

// SingleSubstFormat1:    0 uint16 format = 1, 2 Offset16 coverage, 4 int16 deltaGlyphID
// SingleSubstFormat2:    0 uint16 format = 2, 2 Offset16 coverage, 4 uint16 glyphCount,
//                        6 uint16 substituteGlyphIDs[glyphCount]
// AlternateSubstFormat1: 0 uint16 format = 1, 2 Offset16 coverage, 4 uint16 alternateSetCount,
//                        6 Offset16 alternateSetOffsets[alternateSetCount] (from the subtable)
// False when the subtable does not fit the table or has an unknown format.
bool checkSubtable(TableView view, std::uint16_t type, SubstitutionSubtable& subtable) {
  std::uint16_t coverageOffset = 0;
  std::uint16_t field = 0;
  if (!view.u16(0, subtable.format) || !view.u16(2, coverageOffset) || !view.u16(4, field) ||
      !readCoverage(view, coverageOffset, subtable.coverage)) {
    return false;
  }
  subtable.view = view;
  subtable.type = type;
  subtable.delta = static_cast<std::int16_t>(field);
  subtable.count = field;
  if (type == kSingleSubstitution) {
    if (subtable.format == 1) return true;
    return subtable.format == 2 && view.holds(6, 2u * subtable.count);
  }
  return subtable.format == 1 && view.holds(6, 2u * subtable.count);
}

// Keeps the checked subtables of the lookup when it is of type 1 or 3; false once there is no
// more room.
bool keepSubtables(FontJob& job, const Lookup& lookup, LayoutDamage& damage,
                   FeatureSubstitutions& work) {
  if (lookup.type != kSingleSubstitution && lookup.type != kAlternateSubstitution) return true;
  for (std::uint16_t i = 0; i < lookup.subtableCount; ++i) {
    TableView view;
    if (!lookupSubtable(job, lookup, i, damage, view)) continue;
    if (work.subtableCount == kSubstitutionSubtableMax) {
      reportFault(job,
                  "The `GSUB' table has over %d substitution subtables; the rest were not read.\n",
                  kSubstitutionSubtableMax);
      return false;
    }
    SubstitutionSubtable& subtable = work.subtables[work.subtableCount];
    if (!checkSubtable(view, lookup.type, subtable)) {
      skipDamaged(job, damage, "lookup %u, subtable %u does not fit the table", lookup.index, i);
      continue;
    }
    subtable.flags = lookup.flags;
    subtable.lookupIndex = lookup.index;
    ++work.subtableCount;
  }
  return true;
}

// The substitute of the glyph at coverage index in the subtable; false when the subtable does not
// apply to it: a substitute list too short, an empty or missing alternate set, or one that does
// not fit the table (a damaged part).
// AlternateSet: 0 uint16 glyphCount, 2 uint16 alternateGlyphIDs[glyphCount]
bool substituteOf(FontJob& job, const SubstitutionSubtable& subtable, std::uint16_t glyph,
                  int index, LayoutDamage& damage, std::uint16_t& substitute) {
  const auto at = static_cast<std::uint32_t>(index);
  if (subtable.type == kSingleSubstitution) {
    if (subtable.format == 1) {
      substitute = static_cast<std::uint16_t>(glyph + subtable.delta);
      return true;
    }
    return at < subtable.count && subtable.view.u16(6 + 2 * at, substitute);
  }
  std::uint16_t offset = 0;
  TableView set;
  std::uint16_t count = 0;
  if (at >= subtable.count || !subtable.view.u16(6 + 2 * at, offset) || offset == 0) return false;
  if (!subtable.view.part(offset, set) || !set.u16(0, count) || !set.holds(2, 2u * count)) {
    skipDamaged(job, damage, "lookup %u: the alternate set of glyph %u does not fit the table",
                subtable.lookupIndex, glyph);
    return false;
  }
  return count > 0 && set.u16(2, substitute);
}

}  // namespace

void readFeatureSubstitutions(FontJob& job, TableView gsub, const Location* location,
                              const std::uint32_t* features, int featureCount, LayoutDamage& damage,
                              FeatureSubstitutions& work) {
  work.subtableCount = 0;
  work.found = 0;
  std::memset(work.chosen, 0, sizeof work.chosen);
  if (gsub.length() == 0) return;
  LookupChoice& choice = work.choice;
  for (int i = 0; i < featureCount && i < 32; ++i) {
    if (!chooseLookups(job, gsub, features[i], location, damage, choice)) return;
    if (choice.featureFound) work.found |= std::uint32_t{1} << i;
    for (int word = 0; word < 65536 / 64; ++word) {
      work.chosen[word] |= choice.chosen[word];
    }
  }
  for (std::uint32_t index = 0; index < choice.lookupCount; ++index) {
    const auto lookupIndex = static_cast<std::uint16_t>(index);
    if (((work.chosen[index / 64] >> (index % 64)) & 1) == 0) continue;
    Lookup lookup;
    if (!readLookup(job, choice, lookupIndex, kGsubExtension, damage, lookup)) continue;
    if (!keepSubtables(job, lookup, damage, work)) break;
  }
  infoComment(job, kCommentLevel, "Substitution subtables: %d", work.subtableCount);
}

std::uint16_t substituteGlyph(FontJob& job, const FeatureSubstitutions& work,
                              const GlyphClasses& classes, std::uint16_t glyph,
                              LayoutDamage& damage) {
  int s = 0;
  while (s < work.subtableCount) {
    const std::uint16_t lookupIndex = work.subtables[s].lookupIndex;
    const bool skipped = lookupSkipsGlyph(classes, work.subtables[s].flags, glyph);
    for (; s < work.subtableCount && work.subtables[s].lookupIndex == lookupIndex; ++s) {
      const SubstitutionSubtable& subtable = work.subtables[s];
      const int index = skipped ? -1 : coverageIndex(subtable.coverage, glyph);
      std::uint16_t substitute = 0;
      if (index < 0 || !substituteOf(job, subtable, glyph, index, damage, substitute)) continue;
      if (substitute >= job.glyphCount) {
        skipDamaged(job, damage, "lookup %u gives glyph %u, beyond the font's %u glyphs",
                    lookupIndex, substitute, job.glyphCount);
      } else {
        glyph = substitute;
      }
      // The rest of the lookup's subtables do not apply to the glyph.
      while (s < work.subtableCount && work.subtables[s].lookupIndex == lookupIndex) ++s;
      break;
    }
  }
  return glyph;
}

}  // namespace orvale
