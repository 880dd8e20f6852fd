// The glyph properties of GDEF that decide which glyphs a lookup skips: glyph classes, mark
// attachment classes and mark glyph sets; and, at a location of a variable font, GDEF's
// ItemVariationStore, whose deltas the device tables of GPOS take.
#pragma once

#include <cstdint>

#include "base/font_job.h"
#include "base/table_view.h"
#include "layout/coverage.h"
#include "layout/layout.h"
#include "layout/lookups.h"
#include "variation/item_variation_store.h"
#include "variation/var_types.h"

namespace orvale {

// GlyphClassDef values; other values leave a glyph unclassified, and no lookup skips it.
constexpr std::uint16_t kBaseGlyph = 1;
constexpr std::uint16_t kLigatureGlyph = 2;
constexpr std::uint16_t kMarkGlyph = 3;
constexpr std::uint16_t kComponentGlyph = 4;

struct GlyphClasses {
  ClassDef glyphClassDef;
  ClassDef markAttachClassDef;
  TableView markGlyphSets;  // MarkGlyphSetsDef, empty before GDEF 1.2 or when it is damaged
  std::uint16_t markGlyphSetCount;
  // The classes of the glyphs of the set, by slot.
  std::uint16_t slotClass[kLayoutGlyphMax];
  std::uint16_t slotMarkAttachClass[kLayoutGlyphMax];
};

// No GDEF: every glyph is unclassified.
void noGlyphClasses(GlyphClasses& classes);
// Reads GDEF (the view may be empty) and the classes of the glyphs of the set. Under -i, one
// comment says what the table has; a damaged part is skipped like a missing one, with one warning.
void readGlyphClasses(FontJob& job, TableView gdef, const LayoutGlyphs& glyphs,
                      GlyphClasses& classes);
// The classes by slot of the glyphs of another set, from the classes as read.
void classifyGlyphs(const LayoutGlyphs& glyphs, GlyphClasses& classes);

// Whether a lookup with these flags passes over the glyph, as a shaper does when it matches.
bool lookupSkipsGlyph(const GlyphClasses& classes, LookupFlags flags, std::uint16_t glyph);
// The same for every glyph of the set into skipped[slot].
void slotsSkipped(const GlyphClasses& classes, LookupFlags flags, const LayoutGlyphs& glyphs,
                  bool* skipped);

// At a location of a variable font: the location (for the FeatureVariations of GSUB and GPOS)
// and GDEF's store with the scalars of its regions there (for the VariationIndex tables of GPOS).
// Not active: the font as it is, no variation.
struct LayoutVariations {
  bool active;
  Location location;
  VariationStore store;  // empty when GDEF has none
  RegionScalars scalars;
};

// The font as it is.
inline void noLayoutVariations(LayoutVariations& variations) { variations.active = false; }
// Reads GDEF's store (version 1.3; the view may be empty) for the location; a store that does not
// fit is left out with one warning.
void readGdefVariations(FontJob& job, TableView gdef, const Location& location,
                        LayoutVariations& variations);
// What the Device or VariationIndex table at offset in the subtable adds to a value: at an
// active location, a VariationIndex table's delta rounded to font units; else 0 (a hinting
// Device table changes nothing at the font's own size either).
std::int32_t deviceDelta(const LayoutVariations& variations, TableView subtable,
                         std::uint16_t offset);

}  // namespace orvale
