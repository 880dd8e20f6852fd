#include "outline/cff_table.h"

#include <cstring>

#include "base/console.h"
#include "pl/comments.h"

namespace orvale {

namespace {

// Opens the table the first time it is asked for in a conversion; a table whose major version is
// not its tag's (1 for CFF, 2 for CFF2) gives CffStatus::cff2.
CffStatus openedCff(CffTable& cff) {
  if (!cff.tried) {
    cff.tried = true;
    std::uint8_t major = 0;
    if (cff.view.length() == 0 || !cff.view.u8(0, major)) {
      cff.status = CffStatus::headerShort;
    } else if ((major == 2) != cff.cff2) {
      cff.status = major == 1 || major == 2 ? CffStatus::cff2 : CffStatus::unknownVersion;
    } else {
      cff.status = openCff(cff.view, cff.font, cff.location);
    }
  }
  return cff.status;
}

}  // namespace

void forgetCffTable(CffTable& cff, const TableView& view, bool cff2, const Location* location) {
  cff.view = view;
  cff.cff2 = cff2;
  cff.location = location;
  cff.tried = false;
  cff.status = CffStatus::ok;
}

bool cffNamesGlyphs(CffTable& cff) {
  return openedCff(cff) == CffStatus::ok && !cff.font.cidKeyed && !cff.font.cff2;
}

bool cffSidsOfGlyphs(const CffTable& cff, std::uint16_t* glyphSids, std::uint32_t count) {
  return cffGlyphSids(cff.font, glyphSids, count) == CffStatus::ok;
}

bool cffNameOfSid(const CffTable& cff, std::uint16_t sid, char* text, std::size_t size,
                  std::size_t& length) {
  return cffString(cff.font, sid, text, size, length) == CffStatus::ok;
}

bool cffGlyphNamed(const FontJob& job, CffTable& cff, const char* name, std::uint16_t& glyph) {
  if (!cffNamesGlyphs(cff)) return false;
  return cffFindGlyph(cff.font, name, std::strlen(name), glyph) == CffStatus::ok &&
         glyph < job.glyphCount;
}

void findGlyphsByCffNames(FontJob& job, const Encoding& encoding, CffTable& cff,
                          WantedNames& wanted) {
  if (!cffNamesGlyphs(cff)) return;
  const CffFont& font = cff.font;
  const std::uint32_t glyphs = font.glyphCount < job.glyphCount ? font.glyphCount : job.glyphCount;
  if (cffGlyphSids(font, cff.sids, glyphs) != CffStatus::ok) return;
  char copy[kCffNameMax + 1];
  for (std::uint32_t glyph = 0; glyph < glyphs && wanted.open > 0; ++glyph) {
    // In place: no copy for the many names that are not wanted; copied in pieces only when
    // the input's buffer cannot hold a name at once.
    const char* name = nullptr;
    std::size_t length = 0;
    if (cffStringBytes(font, cff.sids[glyph], name, length) != CffStatus::ok) {
      if (cffString(font, cff.sids[glyph], copy, sizeof copy, length) != CffStatus::ok) continue;
      name = copy;
    }
    if (!mayBeWanted(wanted, name, length)) continue;
    const int slot = wantedSlot(wanted, encoding, name, length);
    if (slot >= 0) takeGlyphForName(job, wanted, slot, static_cast<std::uint16_t>(glyph));
  }
}

// CFF table (Adobe's Compact Font Format, read by src/outline/cff*.cpp): header, Name INDEX, Top
// DICT INDEX, String INDEX, Global Subr INDEX, then what the Top DICT points to (CharStrings,
// charset, Private DICT and its Subrs; for a CID-keyed font the FDArray and FDSelect). A CFF2
// table has a Top DICT of its own and no names (cff2_open.cpp).
std::int16_t readCffTable(FontJob& job, CffTable& cff) {
  const CffStatus opened = openedCff(cff);
  const char* const tag = cff.cff2 ? "CFF2" : "CFF ";
  if (opened == CffStatus::cff2) {
    return reportFault(job, "The `%s' table is of version %d, which only a `%s' table holds.\n",
                       tag, cff.cff2 ? 1 : 2, cff.cff2 ? "CFF " : "CFF2");
  }
  if (opened != CffStatus::ok) {
    return reportFault(job, "The `%s' table cannot be read: %s.\n", tag, cffStatusText(opened));
  }
  const CffFont& font = cff.font;
  infoComment(job, 1, "Glyphs: %u, %s", static_cast<unsigned>(font.glyphCount),
              font.cff2       ? "CFF2"
              : font.cidKeyed ? "CID-keyed"
                              : "named");
  // The whole table in the buffer at once when it fits: the glyphs' charstrings and their
  // subroutines lie all over it.
  font.table.span(0, font.table.length());
  int faulty = 0;
  const int charCount = job.settings->charCount;
  for (int code = 0; code < charCount; ++code) {
    if (!isMapped(job, code)) continue;
    CffGlyphBounds bounds;
    const CffStatus glyphStatus =
        cffGlyphBounds(font, job.glyphIndex[code], job.unitsPerEm, bounds);
    job.yMin[code] = 0;
    job.yMax[code] = 0;
    job.xMax[code] = 0;
    if (glyphStatus != CffStatus::ok) {
      ++faulty;
      infoComment(job, 1, "Glyph %u has no outline: %s", job.glyphIndex[code],
                  cffStatusText(glyphStatus));
      continue;
    }
    if (!bounds.hasOutline) continue;
    job.yMin[code] = bounds.yMin;
    job.yMax[code] = bounds.yMax;
    job.xMax[code] = bounds.xMax;
  }
  if (faulty > 0) {
    reportFault(job, "The charstrings of %d glyph%s break the rules; %s no height and no depth.\n",
                faulty, faulty == 1 ? "" : "s", faulty == 1 ? "it has" : "they have");
  }
  return 0;
}

}  // namespace orvale
