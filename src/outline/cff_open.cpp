// Opening a CFF table: the header, the INDEXes and DICTs of its first font, the FDArray.
#include "outline/cff.h"
#include "outline/cff_parts.h"

namespace orvale {

// The matrix that applies first, then second.
static CffMatrix concatenated(const CffMatrix& first, const CffMatrix& second) {
  return CffMatrix{first.a * second.a + first.b * second.c,
                   first.a * second.b + first.b * second.d,
                   first.c * second.a + first.d * second.c,
                   first.c * second.b + first.d * second.d,
                   first.e * second.a + first.f * second.c + second.e,
                   first.e * second.b + first.f * second.d + second.f};
}

constexpr CffMatrix kIdentityMatrix = {1, 0, 0, 1, 0, 0};

// The FDArray: an INDEX of Font DICTs, each with its own Private DICT and FontMatrix. A glyph's
// points go through its FD's matrix, then the Top DICT's. Each matrix left out counts as the
// identity, except that when both are, the default 0.001 scale stands. A CFF2 table with one
// Font DICT may leave the FDSelect out.
CffStatus readCffFdArray(CffFont& font, const CffFontDictFields& top) {
  if (!top.hasFdArray || (!top.hasFdSelect && !font.cff2)) return CffStatus::fdArrayBad;
  CffIndex fdArray;
  const CffStatus indexStatus = font.cff2 ? readCff2Index(font.table, top.fdArray, fdArray)
                                          : readCffIndex(font.table, top.fdArray, fdArray);
  if (indexStatus != CffStatus::ok) return indexStatus;
  if (fdArray.count == 0) return CffStatus::fdArrayBad;
  if (fdArray.count > kCffMaxFontDicts) return CffStatus::tooManyFontDicts;
  font.fontDictCount = static_cast<std::uint16_t>(fdArray.count);
  for (std::uint32_t i = 0; i < fdArray.count; ++i) {
    std::uint32_t start = 0;
    std::uint32_t length = 0;
    CffFontDictFields fd;
    CffStatus status = cffIndexItem(font.table, fdArray, i, start, length);
    if (status == CffStatus::ok) status = readCffFontDict(font.table, start, length, font.cff2, fd);
    if (status != CffStatus::ok) return status;
    CffFontDict& fontDict = font.fontDicts[i];
    if (fd.hasPrivate) {
      status = readCffPrivateDict(font, fd.privateSize, fd.privateOffset, fontDict);
      if (status != CffStatus::ok) return status;
    } else {
      noCffPrivateDict(font, fontDict);
    }
    if (!top.hasMatrix && !fd.hasMatrix) {
      fontDict.matrix = kCffDefaultFontMatrix;
    } else {
      fontDict.matrix = concatenated(fd.hasMatrix ? fd.matrix : kIdentityMatrix,
                                     top.hasMatrix ? top.matrix : kIdentityMatrix);
    }
  }
  if (!top.hasFdSelect) {
    return font.fontDictCount == 1 ? CffStatus::ok : CffStatus::fdSelectBad;
  }
  font.fdSelected = true;
  font.fdSelect = top.fdSelect;
  return checkCffFdSelect(font);
}

// CFF header (at the start of the table)
//   0  Card8    major version (1; 2 is CFF2)
//   1  Card8    minor version
//   2  Card8    hdrSize: where the Name INDEX starts
//   3  OffSize  offSize of absolute offsets (not needed)
// then the Name INDEX, the Top DICT INDEX, the String INDEX and the Global Subr INDEX, each right
// after the one before; the Top DICT gives the offsets of the rest.
CffStatus openCff(const TableView& table, CffFont& font, const Location* location) {
  font.table = table;
  font.cff2 = false;
  font.fdSelected = false;
  font.variationStore = VariationStore{};
  font.scalars.count = 0;
  font.cidKeyed = false;
  font.glyphCount = 0;
  font.charset = 0;
  font.charsetFormat = 0;
  font.fdSelect = 0;
  font.fdSelectFormat = 0;
  font.fdRangeCount = 0;
  font.fontDictCount = 1;
  openMemoryInput(font.copyInput, font.copy, kCffSubrCopySize);
  font.copyUsed = 0;

  std::uint8_t major = 0;
  std::uint8_t headerSize = 0;
  if (!table.u8(0, major)) return CffStatus::headerShort;
  if (major == 2) return openCff2(table, font, location);
  if (major != 1) return CffStatus::unknownVersion;
  if (!table.u8(2, headerSize) || headerSize < 4 || table.length() < 4) {
    return CffStatus::headerShort;
  }

  CffIndex names;
  CffIndex topDicts;
  CffStatus status = readCffIndex(table, headerSize, names);
  if (status == CffStatus::ok) status = readCffIndex(table, names.end, topDicts);
  if (status == CffStatus::ok) status = readCffIndex(table, topDicts.end, font.strings);
  if (status == CffStatus::ok) status = readCffSubrs(font, font.strings.end, font.globalSubrs);
  if (status != CffStatus::ok) return status;
  if (topDicts.count == 0) return CffStatus::noFont;

  std::uint32_t start = 0;
  std::uint32_t length = 0;
  CffFontDictFields top;
  status = cffIndexItem(table, topDicts, 0, start, length);
  if (status == CffStatus::ok) status = readCffFontDict(table, start, length, false, top);
  if (status != CffStatus::ok) return status;
  if (top.charstringType != 2) return CffStatus::charstringType;
  if (!top.hasCharStrings) return CffStatus::noCharStrings;
  status = readCffIndex(table, top.charStrings, font.charStrings);
  if (status != CffStatus::ok) return status;
  if (font.charStrings.count == 0) return CffStatus::noCharStrings;
  font.glyphCount = static_cast<std::uint16_t>(font.charStrings.count);

  font.charset = top.charset;
  status = checkCffCharset(font);
  if (status != CffStatus::ok) return status;

  font.cidKeyed = top.cidKeyed;
  if (font.cidKeyed) return readCffFdArray(font, top);
  CffFontDict& fontDict = font.fontDicts[0];
  fontDict.matrix = top.matrix;
  if (top.hasPrivate) return readCffPrivateDict(font, top.privateSize, top.privateOffset, fontDict);
  noCffPrivateDict(font, fontDict);
  return CffStatus::ok;
}

}  // namespace orvale
