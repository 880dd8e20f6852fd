// The CFF table of an OpenType font with PostScript outlines, or its CFF2 table (a variable font):
// its structures are located once by openCff, then each glyph's bounds (through the Type 2
// charstring interpreter, with CFF2's blends at a location) and name are read on demand. Only the
// first font of a CFF table is read.
// Nothing is allocated: a CffFont holds offsets into the table, a few numbers and a copy of the
// subroutines, and every read goes through the table's view.
//
//   static CffFont font;  // large: keep it static
//   if (openCff(cffView, font) != CffStatus::ok) ...refuse the font with cffStatusText(status)
//   cffGlyphBounds(font, glyph, unitsPerEm, bounds);  // per glyph; a fault: no outline, warn
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/table_view.h"
#include "variation/item_variation_store.h"
#include "variation/var_types.h"

namespace orvale {

enum class CffStatus : std::uint8_t {
  ok,
  // The table.
  headerShort,        // no room for the header, or hdrSize below 4
  cff2,               // a CFF2 table where a CFF table was wanted, or the other way round
  unknownVersion,     // a major version other than 1 and 2
  indexPastEnd,       // an INDEX whose count, offsets or data do not fit in the table
  indexOrder,         // INDEX offsets that do not start at 1 or go backwards
  noFont,             // an empty Top DICT INDEX
  dictBad,            // a DICT with a reserved byte, a cut number or a wrong operand count
  noCharStrings,      // no CharStrings INDEX, or one without glyphs
  charstringType,     // charstrings of a type other than 2
  charsetBad,         // an unknown charset format, or one that runs past the end
  privateBad,         // a Private DICT outside the table
  fdArrayBad,         // a CID-keyed font without a usable FDArray
  tooManyFontDicts,   // more Font DICTs than kCffMaxFontDicts
  fdSelectBad,        // an FDSelect of unknown format, past the end, or naming no Font DICT
  variationStoreBad,  // a CFF2 variation store that does not fit the table
  // Glyphs and names.
  noGlyph,      // a glyph number beyond the font
  noNames,      // a CID-keyed font: glyphs have CIDs, not names
  badSid,       // a SID beyond the String INDEX
  nameTooLong,  // a name that does not fit the caller's buffer, or longer than kCffNameMax
  notFound,     // no glyph has the name
  // Charstrings: the glyph gets no outline.
  stackOverflow,   // more than kCharstringStackLimit arguments
  stackUnderflow,  // an operator without the arguments it takes
  argumentCount,   // a path or hint operator with a wrong number of arguments
  subrDepth,       // subroutine calls nested deeper than kCharstringSubrDepth
  subrMissing,     // a subroutine number outside its INDEX, or a return at the glyph's level
  operatorLimit,   // more than kCharstringOperatorLimit operators in one glyph
  stemLimit,       // more than kCharstringStemLimit stem hints
  badOperator,     // a reserved operator byte
  arithmetic,      // division by zero, a square root of a negative number, an index off the
                   // stack or the transient array, a result that is not finite
  truncated,       // a number or a mask cut by the end of its charstring, or an unreadable one
  seacBad,         // an accented glyph whose parts are missing, accented too, or CID-keyed
  blendBad,        // a CFF2 blend or vsindex the variation store cannot take
  outOfRange,      // bounds beyond +-2^30 font units
};

// A line of text for the status, for messages.
const char* cffStatusText(CffStatus status);

// INDEX: an array of variable-sized objects
//   0  Card16   count (0: the INDEX is these two bytes alone)
//   2  OffSize  offSize, 1 to 4
//   3  Offset   offset[count + 1], offSize bytes each, counted from the byte before the data
//      Card8    data[offset[count] - 1]
// All positions are offsets from the start of the CFF table.
struct CffIndex {
  std::uint32_t count;
  std::uint8_t offSize;
  std::uint32_t offsets;     // where offset[0] is
  std::uint32_t dataBase;    // the byte before the data: item offsets count from here
  std::uint32_t lastOffset;  // offset[count]
  std::uint32_t end;         // the first byte after the INDEX
};

CffStatus readCffIndex(const TableView& table, std::uint32_t at, CffIndex& index);
// The same for CFF2's INDEX, whose count is a Card32.
CffStatus readCff2Index(const TableView& table, std::uint32_t at, CffIndex& index);
// Where item number `item` starts in the table and how long it is.
CffStatus cffIndexItem(const TableView& table, const CffIndex& index, std::uint32_t item,
                       std::uint32_t& start, std::uint32_t& length);

// A PostScript matrix [a b c d e f]: x' = a x + c y + e, y' = b x + d y + f.
struct CffMatrix {
  double a, b, c, d, e, f;
};
constexpr CffMatrix kCffDefaultFontMatrix = {0.001, 0, 0, 0.001, 0, 0};

// A subroutine INDEX, where its offsets point: in the table, or in the font's copy of it.
struct CffSubrs {
  TableView view;
  CffIndex index;  // count 0 when there are none
};

// What a glyph's charstring needs from its Font DICT: the one of the Top DICT for a plain font,
// one of the FDArray for a CID-keyed font.
struct CffFontDict {
  CffMatrix matrix;  // charstring space to the em; for a CID-keyed font the FD's, then the top's
  CffSubrs subrs;    // the local subroutines
  double defaultWidthX;
  double nominalWidthX;
  std::uint16_t vsindex;  // CFF2: the ItemVariationData its glyphs blend with, unless they say
};

// FDSelect names a Font DICT with one byte.
constexpr int kCffMaxFontDicts = 256;
// The longest glyph name that is returned or looked up, in bytes.
constexpr std::size_t kCffNameMax = 255;
// The subroutine INDEXes are copied out of the table while they fit in this many bytes in all,
// so that a glyph's calls between its charstring and its subroutines do not make the input
// refill its buffer back and forth when the table is larger than the buffer. Those that do not
// fit are read from the table.
constexpr std::uint32_t kCffSubrCopySize = 262144;

// A member that makes its record impossible to copy, and leaves it an aggregate that Record{}
// sets to zeros.
struct NotCopied {
  NotCopied() = default;
  NotCopied(const NotCopied&) = delete;
  NotCopied& operator=(const NotCopied&) = delete;
};

// Large (the copy of the subroutines is inside): keep it static. It points into itself, so it is
// not copied.
struct CffFont {
  NotCopied notCopied;
  TableView table;
  bool cff2;        // a CFF2 table: no names, no widths in the charstrings, blends
  bool cidKeyed;    // the Top DICT has ROS: glyphs have CIDs and an FD each
  bool fdSelected;  // an FDSelect gives each glyph its Font DICT
  std::uint16_t glyphCount;
  CffIndex strings;
  CffSubrs globalSubrs;
  CffIndex charStrings;
  std::uint32_t charset;  // 0, 1, 2: ISOAdobe, Expert, ExpertSubset; else the offset
  std::uint8_t charsetFormat;
  std::uint32_t fdSelect;  // offset of the FDSelect (CID-keyed fonts)
  std::uint8_t fdSelectFormat;
  std::uint16_t fdRangeCount;  // format 3
  std::uint16_t fontDictCount;
  CffFontDict fontDicts[kCffMaxFontDicts];  // [0] alone for a font that is not CID-keyed
  // CFF2: the variation store its blends take their regions from, and their scalars at the
  // location the table was opened for.
  VariationStore variationStore;
  RegionScalars scalars;
  // The copy of the subroutine INDEXes, read as bytes in memory.
  FontInput copyInput;
  std::uint32_t copyUsed;
  unsigned char copy[kCffSubrCopySize];
};

// Reads the header, the INDEXes and the DICTs of the table's first font, and checks that the
// charset and the FDSelect fit. The view must outlive the font. A CFF2 table's blends are taken at
// the location (nullptr: the default, where they give their first values).
CffStatus openCff(const TableView& table, CffFont& font, const Location* location = nullptr);

struct CffGlyphBounds {
  bool hasOutline;  // false when the glyph draws no segment; the bounds are then 0
  std::int32_t xMin, yMin, xMax, yMax;  // font units, rounded outward
  double width;  // the advance the charstring gives (nominalWidthX + w, or defaultWidthX), in
                 // charstring units
};

// The exact bounds of the glyph's outline through its FontMatrix, in font units of the em size
// unitsPerEm. A value within 1/1024 of a whole number counts as that number; others are rounded
// outward. A glyph whose charstring breaks a rule gets no outline and the failing status.
CffStatus cffGlyphBounds(const CffFont& font, std::uint16_t glyph, std::uint16_t unitsPerEm,
                         CffGlyphBounds& bounds);

// The glyph's SID from the charset; for a CID-keyed font, its CID.
CffStatus cffGlyphSid(const CffFont& font, std::uint16_t glyph, std::uint16_t& sid);
// The SIDs of glyphs 0 to count - 1 (at most the font's glyphs) into sids, in one pass over the
// charset; for a CID-keyed font, their CIDs.
CffStatus cffGlyphSids(const CffFont& font, std::uint16_t* sids, std::uint32_t count);
// The string of a SID in place, not NUL-terminated: a standard string, or its bytes in the
// input's buffer, good until the next read through the input. At most kCffNameMax bytes;
// indexPastEnd also when the bytes do not fit the input's buffer at once (cffString copies them).
CffStatus cffStringBytes(const CffFont& font, std::uint16_t sid, const char*& text,
                         std::size_t& length);
// The string of a SID, NUL-terminated in text (size bytes); length without the NUL.
CffStatus cffString(const CffFont& font, std::uint16_t sid, char* text, std::size_t size,
                    std::size_t& length);
// The glyph's name (not for CID-keyed fonts).
CffStatus cffGlyphName(const CffFont& font, std::uint16_t glyph, char* text, std::size_t size,
                       std::size_t& length);
// The first glyph whose name equals the length bytes of name.
CffStatus cffFindGlyph(const CffFont& font, const char* name, std::size_t length,
                       std::uint16_t& glyph);

// Predefined data (cff_strings_data.cpp).
constexpr std::uint16_t kCffStandardStringCount = 391;
constexpr std::uint16_t kCffExpertCharsetCount = 166;
constexpr std::uint16_t kCffExpertSubsetCharsetCount = 87;
extern const char* const kCffStandardStrings[kCffStandardStringCount];
extern const std::uint16_t kCffStandardEncoding[256];                  // SID by character code
extern const std::uint16_t kCffExpertCharset[kCffExpertCharsetCount];  // SID by glyph
extern const std::uint16_t kCffExpertSubsetCharset[kCffExpertSubsetCharsetCount];

}  // namespace orvale
