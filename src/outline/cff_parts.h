// Inside the CFF reader: what its parts (cff_index, cff_dict, cff_charset, cff_open, cff_names,
// cff_bounds) share.
#pragma once

#include <cstdint>

#include "outline/cff.h"

namespace orvale {

// Copies count bytes from at through spans, in pieces the input's buffer holds, so that the
// input's position stays where it was.
bool copyCffBytes(const TableView& table, std::uint32_t at, std::uint32_t count,
                  unsigned char* target);

// --- DICT ---------------------------------------------------------------------------------------

// What is read of a Top DICT, or of a Font DICT of the FDArray.
struct CffFontDictFields {
  bool hasCharStrings;
  std::uint32_t charStrings;
  std::uint32_t charset;
  bool hasPrivate;
  std::uint32_t privateSize;
  std::uint32_t privateOffset;
  bool hasMatrix;
  CffMatrix matrix;
  bool cidKeyed;
  bool hasFdArray;
  std::uint32_t fdArray;
  bool hasFdSelect;
  std::uint32_t fdSelect;
  bool hasVariationStore;  // CFF2's vstore
  std::uint32_t variationStore;
  double charstringType;
};

// Reads the Top DICT or a Font DICT of length bytes at start, of a CFF or a CFF2 table.
CffStatus readCffFontDict(const TableView& table, std::uint32_t start, std::uint32_t length,
                          bool cff2, CffFontDictFields& fields);
// Reads a Private DICT and its local subroutines into the Font DICT.
CffStatus readCffPrivateDict(CffFont& font, std::uint32_t size, std::uint32_t offset,
                             CffFontDict& fontDict);
// Reads the subroutine INDEX at `at` in the table, and copies it into the font's copy when it
// fits there.
CffStatus readCffSubrs(CffFont& font, std::uint32_t at, CffSubrs& subrs);
// What a Font DICT without a Private DICT has: no subroutines, both widths and vsindex 0.
void noCffPrivateDict(const CffFont& font, CffFontDict& fontDict);

// --- charset and FDSelect ------------------------------------------------------------------------

// The charset values 0, 1 and 2 name the predefined ISOAdobe, Expert and ExpertSubset charsets.
constexpr std::uint32_t kIsoAdobeCharset = 0;
constexpr std::uint32_t kExpertCharset = 1;
constexpr std::uint32_t kExpertSubsetCharset = 2;

// Walks the ranges of a format 1 or 2 charset: through one span of the range array when the
// input's buffer holds it (good until the next read of the input), else range by range.
struct CffRangeWalk {
  const TableView* table;
  std::uint8_t format;
  std::uint32_t at;            // table offset of the next range
  const unsigned char* bytes;  // the ranges from `at` on, or nullptr
  std::uint32_t bytesLeft;
};

CffRangeWalk startCharsetRanges(const CffFont& font);
bool nextCharsetRange(CffRangeWalk& walk, std::uint16_t& first, std::uint32_t& covered);

// Check that the charset and the FDSelect fit; the Font DICT of a glyph.
CffStatus checkCffCharset(CffFont& font);
CffStatus checkCffFdSelect(CffFont& font);
CffStatus cffFontDictOf(const CffFont& font, std::uint16_t glyph, int& fd);

// --- CFF2 ----------------------------------------------------------------------------------------

// Opens a CFF2 table (cff2_open.cpp): what openCff does for a CFF table, and the variation store
// with its scalars at the location.
CffStatus openCff2(const TableView& table, CffFont& font, const Location* location);
// The FDArray of a CFF or CFF2 Top DICT (cff_open.cpp).
CffStatus readCffFdArray(CffFont& font, const CffFontDictFields& top);

}  // namespace orvale
