// CFF DICT data: the Top DICT, the Font DICTs and the Private DICTs with their subroutines.
#include <cmath>

#include "outline/cff.h"
#include "outline/cff_parts.h"

namespace orvale {

// DICT data: each operator follows its operands
//   0-21            an operator; 12 is followed by a second byte (stored here as 0x0C00 | it)
//   28 b1 b2        a 16-bit signed integer
//   29 b1-b4        a 32-bit signed integer
//   30 nibbles      a real number, nibbles to 0xF: 0-9 digits, A '.', B 'E', C 'E-', E '-'
//   32-254          integers as in charstrings
// CFF2 adds the operators 22 vsindex, 23 blend and 24 vstore, and a deeper operand stack.
constexpr int kDictOperandLimit = 48;
constexpr int kCff2DictOperandLimit = 513;

constexpr unsigned kEscapedOperator = 0x0C00;
constexpr unsigned kOpCharset = 15;
constexpr unsigned kOpCharStrings = 17;
constexpr unsigned kOpPrivate = 18;
constexpr unsigned kOpSubrs = 19;
constexpr unsigned kOpDefaultWidthX = 20;
constexpr unsigned kOpNominalWidthX = 21;
constexpr unsigned kOpVsindex = 22;
constexpr unsigned kOpVariationStore = 24;
constexpr unsigned kOpCharstringType = kEscapedOperator | 6;
constexpr unsigned kOpFontMatrix = kEscapedOperator | 7;
constexpr unsigned kOpRos = kEscapedOperator | 30;
constexpr unsigned kOpFdArray = kEscapedOperator | 36;
constexpr unsigned kOpFdSelect = kEscapedOperator | 37;

struct DictEntry {
  unsigned op;
  double operands[kCff2DictOperandLimit];
  int count;
};

// Powers of ten that a double holds exactly.
static double exactPowerOfTen(int exponent) {
  double value = 1;
  for (int i = 0; i < exponent; ++i) value *= 10;
  return value;
}

// digits times ten to the exponent, rounded once where the power is exact.
static double scaled(double digits, int exponent) {
  if (exponent >= 0 && exponent <= 22) return digits * exactPowerOfTen(exponent);
  if (exponent < 0 && exponent >= -22) return digits / exactPowerOfTen(-exponent);
  return digits * std::pow(10.0, exponent);
}

// A real number's nibbles from at, moving at past them.
static CffStatus readReal(const TableView& table, std::uint32_t& at, std::uint32_t end,
                          double& value) {
  constexpr double kDigitLimit = 1e15;  // more significant digits than a double holds are dropped
  double digits = 0;
  int scale = 0;  // the power of ten of the last digit kept
  bool negative = false;
  bool afterPoint = false;
  bool inExponent = false;
  bool exponentNegative = false;
  int exponent = 0;
  while (at < end) {
    std::uint8_t byte = 0;
    if (!table.u8(at++, byte)) return CffStatus::dictBad;
    const unsigned nibbles[2] = {static_cast<unsigned>(byte >> 4), byte & 0x0Fu};
    for (const unsigned nibble : nibbles) {
      if (nibble <= 9) {
        if (inExponent) {
          if (exponent < 10000) exponent = exponent * 10 + static_cast<int>(nibble);
        } else if (digits < kDigitLimit) {
          digits = digits * 10 + nibble;
          if (afterPoint) --scale;
        } else if (!afterPoint) {
          ++scale;
        }
      } else if (nibble == 0xA && !afterPoint && !inExponent) {
        afterPoint = true;
      } else if ((nibble == 0xB || nibble == 0xC) && !inExponent) {
        inExponent = true;
        exponentNegative = nibble == 0xC;
      } else if (nibble == 0xE && !negative && digits == 0 && !afterPoint && !inExponent) {
        negative = true;
      } else if (nibble == 0xF) {
        value = scaled(digits, scale + (exponentNegative ? -exponent : exponent));
        if (negative) value = -value;
        return CffStatus::ok;
      } else {
        return CffStatus::dictBad;
      }
    }
  }
  return CffStatus::dictBad;
}

static CffStatus readDictOperand(const TableView& table, std::uint32_t& at, std::uint32_t end,
                                 std::uint8_t b0, double& value) {
  if (b0 >= 32 && b0 <= 246) {
    value = b0 - 139;
    return CffStatus::ok;
  }
  if (b0 == 30) return readReal(table, at, end, value);
  const std::uint32_t size = b0 == 28 ? 2 : b0 == 29 ? 4 : 1;
  if (b0 == 31 || b0 == 255 || at + std::uint64_t{size} > end) return CffStatus::dictBad;
  const unsigned char* bytes = table.span(at, size);
  if (bytes == nullptr) return CffStatus::dictBad;
  at += size;
  if (b0 == 28) {
    value = static_cast<std::int16_t>((bytes[0] << 8) | bytes[1]);
  } else if (b0 == 29) {
    const std::uint32_t bits = (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
                               (std::uint32_t{bytes[2]} << 8) | bytes[3];
    value = static_cast<std::int32_t>(bits);
  } else if (b0 <= 250) {
    value = (b0 - 247) * 256 + bytes[0] + 108;
  } else {
    value = -(b0 - 251) * 256 - bytes[0] - 108;
  }
  return CffStatus::ok;
}

// The next operator of the DICT in [at, end) with its operands. A CFF2 blend is an operator of
// its own here: the values it leaves go to no operator that is read.
static CffStatus readDictEntry(const TableView& table, std::uint32_t& at, std::uint32_t end,
                               bool cff2, DictEntry& entry) {
  entry.count = 0;
  const int limit = cff2 ? kCff2DictOperandLimit : kDictOperandLimit;
  while (at < end) {
    std::uint8_t b0 = 0;
    if (!table.u8(at++, b0)) return CffStatus::dictBad;
    if (b0 <= 21 || (cff2 && b0 <= 24)) {
      entry.op = b0;
      if (b0 == 12) {
        std::uint8_t b1 = 0;
        if (at >= end || !table.u8(at++, b1)) return CffStatus::dictBad;
        entry.op = kEscapedOperator | b1;
      }
      return CffStatus::ok;
    }
    if (b0 <= 27) return CffStatus::dictBad;
    if (entry.count >= limit) return CffStatus::dictBad;
    const CffStatus status = readDictOperand(table, at, end, b0, entry.operands[entry.count]);
    if (status != CffStatus::ok) return status;
    ++entry.count;
  }
  return CffStatus::dictBad;  // operands without their operator
}

// An operand that is an offset or a size: a whole number in 0 ... 2^32 - 1.
static bool asOffset(double value, std::uint32_t& offset) {
  if (!(value >= 0 && value <= 4294967295.0) || value != std::floor(value)) return false;
  offset = static_cast<std::uint32_t>(value);
  return true;
}

// Top DICT and Font DICT operators read (others are skipped):
//   17 CharStrings offset, 15 charset offset (0-2 predefined), 18 Private size offset,
//   12 7 FontMatrix a b c d e f, 12 6 CharstringType, 12 30 ROS registry ordering supplement,
//   12 36 FDArray offset, 12 37 FDSelect offset; CFF2: 24 vstore offset.
CffStatus readCffFontDict(const TableView& table, std::uint32_t start, std::uint32_t length,
                          bool cff2, CffFontDictFields& fields) {
  fields = CffFontDictFields{};
  fields.matrix = kCffDefaultFontMatrix;
  fields.charstringType = 2;
  std::uint32_t at = start;
  const std::uint32_t end = start + length;
  DictEntry entry;
  while (at < end) {
    const CffStatus status = readDictEntry(table, at, end, cff2, entry);
    if (status != CffStatus::ok) return status;
    const double* v = entry.operands;
    bool fits = true;
    switch (entry.op) {
      case kOpCharStrings:
        fits = entry.count == 1 && asOffset(v[0], fields.charStrings);
        fields.hasCharStrings = true;
        break;
      case kOpCharset: fits = entry.count == 1 && asOffset(v[0], fields.charset); break;
      case kOpPrivate:
        fits = entry.count == 2 && asOffset(v[0], fields.privateSize) &&
               asOffset(v[1], fields.privateOffset);
        fields.hasPrivate = true;
        break;
      case kOpFontMatrix:
        fits = entry.count == 6;
        if (fits) fields.matrix = CffMatrix{v[0], v[1], v[2], v[3], v[4], v[5]};
        fields.hasMatrix = true;
        break;
      case kOpCharstringType:
        fits = entry.count == 1;
        if (fits) fields.charstringType = v[0];
        break;
      case kOpRos:
        fits = entry.count == 3;
        fields.cidKeyed = true;
        break;
      case kOpFdArray:
        fits = entry.count == 1 && asOffset(v[0], fields.fdArray);
        fields.hasFdArray = true;
        break;
      case kOpFdSelect:
        fits = entry.count == 1 && asOffset(v[0], fields.fdSelect);
        fields.hasFdSelect = true;
        break;
      case kOpVariationStore:
        if (!cff2) break;
        fits = entry.count == 1 && asOffset(v[0], fields.variationStore);
        fields.hasVariationStore = true;
        break;
      default: break;
    }
    if (!fits) return CffStatus::dictBad;
  }
  return CffStatus::ok;
}

// Reads the subroutine INDEX at `at` in the table, and copies it into the font's copy when it
// fits there.
CffStatus readCffSubrs(CffFont& font, std::uint32_t at, CffSubrs& subrs) {
  subrs.view = font.table;
  const CffStatus status = font.cff2 ? readCff2Index(font.table, at, subrs.index)
                                     : readCffIndex(font.table, at, subrs.index);
  if (status != CffStatus::ok || subrs.index.count == 0) return status;
  const std::uint32_t size = subrs.index.end - at;
  if (size > kCffSubrCopySize - font.copyUsed) return CffStatus::ok;
  if (!copyCffBytes(font.table, at, size, font.copy + font.copyUsed))
    return CffStatus::indexPastEnd;
  const TableView copied(&font.copyInput, font.copyUsed, size);
  CffIndex index;
  const CffStatus copiedStatus =
      font.cff2 ? readCff2Index(copied, 0, index) : readCffIndex(copied, 0, index);
  if (copiedStatus != CffStatus::ok) return CffStatus::indexPastEnd;
  subrs.view = copied;
  subrs.index = index;
  font.copyUsed += size;
  return CffStatus::ok;
}

void noCffPrivateDict(const CffFont& font, CffFontDict& fontDict) {
  fontDict.subrs.view = font.table;
  fontDict.subrs.index = CffIndex{};
  fontDict.defaultWidthX = 0;
  fontDict.nominalWidthX = 0;
  fontDict.vsindex = 0;
}

// Private DICT operators read: 19 Subrs (offset from the Private DICT's start), 20 defaultWidthX,
// 21 nominalWidthX; CFF2: 22 vsindex.
CffStatus readCffPrivateDict(CffFont& font, std::uint32_t size, std::uint32_t offset,
                             CffFontDict& fontDict) {
  const TableView& table = font.table;
  noCffPrivateDict(font, fontDict);
  if (!table.holds(offset, size)) return CffStatus::privateBad;
  std::uint32_t at = offset;
  const std::uint32_t end = offset + size;
  bool hasSubrs = false;
  std::uint32_t subrs = 0;
  DictEntry entry;
  while (at < end) {
    const CffStatus status = readDictEntry(table, at, end, font.cff2, entry);
    if (status != CffStatus::ok) return status;
    bool fits = true;
    switch (entry.op) {
      case kOpSubrs:
        fits = entry.count == 1 && asOffset(entry.operands[0], subrs);
        hasSubrs = true;
        break;
      case kOpDefaultWidthX:
        fits = entry.count == 1;
        if (fits) fontDict.defaultWidthX = entry.operands[0];
        break;
      case kOpNominalWidthX:
        fits = entry.count == 1;
        if (fits) fontDict.nominalWidthX = entry.operands[0];
        break;
      case kOpVsindex: {
        if (!font.cff2) break;
        std::uint32_t vsindex = 0;
        fits = entry.count == 1 && asOffset(entry.operands[0], vsindex) && vsindex <= 0xFFFF;
        fontDict.vsindex = static_cast<std::uint16_t>(vsindex);
        break;
      }
      default: break;
    }
    if (!fits) return CffStatus::dictBad;
  }
  if (!hasSubrs) return CffStatus::ok;
  if (std::uint64_t{offset} + subrs > table.length()) return CffStatus::indexPastEnd;
  return readCffSubrs(font, offset + subrs, fontDict.subrs);
}

}  // namespace orvale
