#include "layout/gdef.h"

#include "base/console.h"
#include "pl/comments.h"

namespace orvale {

namespace {

constexpr int kCommentLevel = 1;

// A shaper keeps the mark attachment class of a mark in the high byte of a 16-bit word, so only
// the low byte of the class takes part.
std::uint16_t attachClassByte(std::uint16_t value) { return value & 0xFF; }

// Whether the mark glyph set covers the glyph; a set that is missing or damaged covers none.
// MarkGlyphSetsDef: 0 uint16 format = 1, 2 uint16 markGlyphSetCount,
//                   4 Offset32 coverages[markGlyphSetCount] (from the MarkGlyphSetsDef)
bool markSetCovers(const GlyphClasses& classes, std::uint16_t set, std::uint16_t glyph) {
  if (set >= classes.markGlyphSetCount) return false;
  std::uint32_t offset = 0;
  Coverage coverage;
  if (!classes.markGlyphSets.u32(4 + 4u * set, offset) || offset == 0 ||
      !readCoverage(classes.markGlyphSets, offset, coverage)) {
    return false;
  }
  return coverageIndex(coverage, glyph) >= 0;
}

// The rule for one glyph, given its classes.
bool skips(const GlyphClasses& classes, LookupFlags flags, std::uint16_t glyph,
           std::uint16_t glyphClass, std::uint16_t markAttachClass) {
  switch (glyphClass) {
    case kBaseGlyph: return (flags.flag & kIgnoreBaseGlyphs) != 0;
    case kLigatureGlyph: return (flags.flag & kIgnoreLigatures) != 0;
    case kMarkGlyph:
      if ((flags.flag & kIgnoreMarks) != 0) return true;
      // The mark filtering set, when the flag asks for one, decides before the attachment type.
      if ((flags.flag & kUseMarkFilteringSet) != 0) {
        return !markSetCovers(classes, flags.markFilteringSet, glyph);
      }
      if ((flags.flag & kMarkAttachmentType) != 0) {
        return (flags.flag >> 8) != attachClassByte(markAttachClass);
      }
      return false;
    default: return false;
  }
}

void checkMarkGlyphSets(FontJob& job, TableView gdef, std::uint16_t offset, LayoutDamage& damage,
                        GlyphClasses& classes) {
  TableView sets;
  std::uint16_t format = 0;
  std::uint16_t count = 0;
  if (!gdef.part(offset, sets) || !sets.u16(0, format) || !sets.u16(2, count) ||
      !sets.holds(4, 4u * count) || format != 1) {
    skipDamaged(job, damage, "the MarkGlyphSetsDef does not fit the table");
    return;
  }
  classes.markGlyphSets = sets;
  classes.markGlyphSetCount = count;
  for (std::uint16_t set = 0; set < count; ++set) {
    std::uint32_t coverageOffset = 0;
    Coverage coverage;
    sets.u32(4 + 4u * set, coverageOffset);
    if (coverageOffset == 0 || !readCoverage(sets, coverageOffset, coverage)) {
      skipDamaged(job, damage, "mark glyph set %u does not fit the table", set);
    }
  }
}

}  // namespace

void noGlyphClasses(GlyphClasses& classes) {
  classes.glyphClassDef = ClassDef{};
  classes.markAttachClassDef = ClassDef{};
  classes.markGlyphSets = TableView();
  classes.markGlyphSetCount = 0;
  for (int slot = 0; slot < kLayoutGlyphMax; ++slot) {
    classes.slotClass[slot] = 0;
    classes.slotMarkAttachClass[slot] = 0;
  }
}

// GDEF header:
//   0 uint16 majorVersion = 1, 2 uint16 minorVersion,
//   4 Offset16 glyphClassDef, 6 Offset16 attachList, 8 Offset16 ligCaretList,
//   10 Offset16 markAttachClassDef (all from the GDEF table; 0: none),
//   12 Offset16 markGlyphSetsDef (version 1.2 on),
//   14 Offset32 itemVarStore (version 1.3 on: see readGdefVariations)
void readGlyphClasses(FontJob& job, TableView gdef, const LayoutGlyphs& glyphs,
                      GlyphClasses& classes) {
  noGlyphClasses(classes);
  if (gdef.length() == 0) return;
  bufferTable(gdef);
  LayoutDamage damage = noDamage(makeTag("GDEF"));
  std::uint16_t major = 0;
  std::uint16_t minor = 0;
  std::uint16_t classOffset = 0;
  std::uint16_t attachOffset = 0;
  if (!gdef.u16(0, major) || !gdef.u16(2, minor) || !gdef.u16(4, classOffset) ||
      !gdef.u16(10, attachOffset)) {
    skipDamaged(job, damage, "the header does not fit the table");
  } else if (major != 1) {
    skipDamaged(job, damage, "major version %u is not known", major);
  } else {
    if (!readClassDef(gdef, classOffset, classes.glyphClassDef)) {
      skipDamaged(job, damage, "the GlyphClassDef does not fit the table");
    }
    if (!readClassDef(gdef, attachOffset, classes.markAttachClassDef)) {
      skipDamaged(job, damage, "the MarkAttachClassDef does not fit the table");
    }
    std::uint16_t setsOffset = 0;
    if (minor >= 2 && !gdef.u16(12, setsOffset)) {
      skipDamaged(job, damage, "the header does not fit the table");
    }
    if (setsOffset != 0) checkMarkGlyphSets(job, gdef, setsOffset, damage, classes);
    infoComment(job, kCommentLevel,
                "Version 1.%u: glyph classes %s, mark attachment classes %s, %u mark glyph sets",
                minor, classes.glyphClassDef.format != 0 ? "yes" : "no",
                classes.markAttachClassDef.format != 0 ? "yes" : "no", classes.markGlyphSetCount);
  }
  classifyGlyphs(glyphs, classes);
  warnIfDamaged(job, damage);
}

void classifyGlyphs(const LayoutGlyphs& glyphs, GlyphClasses& classes) {
  classesOfSlots(classes.glyphClassDef, glyphs, classes.slotClass);
  classesOfSlots(classes.markAttachClassDef, glyphs, classes.slotMarkAttachClass);
}

bool lookupSkipsGlyph(const GlyphClasses& classes, LookupFlags flags, std::uint16_t glyph) {
  const std::uint16_t glyphClass = classOfGlyph(classes.glyphClassDef, glyph);
  const std::uint16_t attachClass =
      glyphClass == kMarkGlyph ? classOfGlyph(classes.markAttachClassDef, glyph) : 0;
  return skips(classes, flags, glyph, glyphClass, attachClass);
}

void slotsSkipped(const GlyphClasses& classes, LookupFlags flags, const LayoutGlyphs& glyphs,
                  bool* skipped) {
  for (int slot = 0; slot < glyphs.count; ++slot) {
    skipped[slot] = skips(classes, flags, glyphs.glyph[slot], classes.slotClass[slot],
                          classes.slotMarkAttachClass[slot]);
  }
}

void readGdefVariations(FontJob& job, TableView gdef, const Location& location,
                        LayoutVariations& variations) {
  variations.active = true;
  variations.location = location;
  variations.store = VariationStore{};
  std::uint16_t major = 0;
  std::uint16_t minor = 0;
  std::uint32_t storeOffset = 0;
  if (gdef.u16(0, major) && gdef.u16(2, minor) && major == 1 && minor >= 3 &&
      gdef.u32(14, storeOffset) && storeOffset != 0 &&
      !readVariationStore(gdef, storeOffset, variations.store)) {
    reportFault(job,
                "The `GDEF' table's variation store does not fit the table; its deltas "
                "are left out.\n");
  }
  computeRegionScalars(variations.store, location, variations.scalars);
}

// Device table: 0 uint16 startSize, 2 uint16 endSize, 4 uint16 deltaFormat (1 to 3: hinting)
// VariationIndex table: 0 uint16 deltaSetOuterIndex, 2 uint16 deltaSetInnerIndex,
//                       4 uint16 deltaFormat = 0x8000
std::int32_t deviceDelta(const LayoutVariations& variations, TableView subtable,
                         std::uint16_t offset) {
  constexpr std::uint16_t kVariationIndex = 0x8000;
  std::uint16_t outer = 0;
  std::uint16_t inner = 0;
  std::uint16_t format = 0;
  if (!variations.active || offset == 0 || !subtable.u16(offset + 4u, format) ||
      format != kVariationIndex || !subtable.u16(offset, outer) ||
      !subtable.u16(offset + 2u, inner)) {
    return 0;
  }
  double delta = 0;
  if (!itemDelta(variations.store, variations.scalars, outer, inner, delta)) return 0;
  return roundToUnit(delta);
}

}  // namespace orvale
