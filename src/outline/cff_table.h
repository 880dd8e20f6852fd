// The `CFF ' table in a conversion of the encoding road: opened once per font, it gives glyph
// names (for fonts whose post table has none) and, as the reader that stands where loca and
// glyf stand in a TrueType font, the height and depth of each code's glyph.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/encoding.h"
#include "base/font_job.h"
#include "base/table_view.h"
#include "enc/wanted_names.h"
#include "outline/cff.h"

namespace orvale {

// The font's CFF table, opened the first time a conversion asks for it. Large (the font's copy
// of the subroutines and the SIDs of all glyphs): it lives in the conversion's workspace.
struct CffTable {
  TableView view;            // the table; empty when the font has none
  bool cff2;                 // the view is the font's CFF2 table
  const Location* location;  // CFF2: where its blends are taken (nullptr: the default)
  bool tried;                // openCff has run for this font
  CffStatus status;
  CffFont font;
  std::uint16_t sids[65536];
};

// Forgets the previous font's table and takes the view of this font's, its CFF table or its
// CFF2 table with the location of the conversion; a conversion starts with it.
void forgetCffTable(CffTable& cff, const TableView& view, bool cff2 = false,
                    const Location* location = nullptr);

// Gives each wanted name the first glyph of that name in the CFF charset (not in a CID-keyed
// font, whose glyphs have no names); nothing when the font has no readable CFF table.
void findGlyphsByCffNames(FontJob& job, const Encoding& encoding, CffTable& cff,
                          WantedNames& wanted);

// Whether the font's CFF table names its glyphs (a readable table, not CID-keyed); then the
// SIDs of glyphs 0 to count - 1 into sids, and the name of a SID.
bool cffNamesGlyphs(CffTable& cff);
bool cffSidsOfGlyphs(const CffTable& cff, std::uint16_t* sids, std::uint32_t count);
bool cffNameOfSid(const CffTable& cff, std::uint16_t sid, char* text, std::size_t size,
                  std::size_t& length);

// The first glyph below job.glyphCount that the CFF charset names so (NUL-terminated name);
// false when there is none or the font is CID-keyed.
bool cffGlyphNamed(const FontJob& job, CffTable& cff, const char* name, std::uint16_t& glyph);

// The reader of the `CFF ' table: exact bounds of the glyph of each code from its charstring.
std::int16_t readCffTable(FontJob& job, CffTable& cff);

}  // namespace orvale
