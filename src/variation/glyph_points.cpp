#include "variation/glyph_points.h"

#include "variation/view_cursor.h"

namespace orvale {

namespace {

// The flags a point keeps: on curve, and (on the first point) overlap.
constexpr std::uint8_t kKeptFlags = 0x01 | 0x40;

// One coordinate array: each point's value is the last one plus its stored difference.
void readCoordinates(ByteCursor& cursor, const std::uint8_t* stored, int count,
                     std::uint8_t shortBit, std::uint8_t sameBit, std::int32_t* values) {
  std::int32_t value = 0;
  for (int i = 0; i < count; ++i) {
    const std::uint8_t flag = stored[i];
    if ((flag & shortBit) != 0) {
      const std::int32_t step = cursor.u8();
      value += (flag & sameBit) != 0 ? step : -step;
    } else if ((flag & sameBit) == 0) {
      value += cursor.s16();
    }
    // Coordinates are 16-bit: a sum that leaves the range wraps as a 16-bit reader's would.
    value = static_cast<std::int16_t>(value);
    values[i] = value;
  }
}

// Simple glyph, after the 10-byte header:
//   uint16 endPtsOfContours[numberOfContours], uint16 instructionLength,
//   uint8 instructions[instructionLength], then flags (a flag with kRepeat is followed by a count
//   of repeats), x coordinates, y coordinates (each a byte with the short bit, none with the
//   same bit alone, else an int16 difference).
VarFault readSimpleGlyph(ByteCursor cursor, GlyphPoints& points) {
  if (points.numberOfContours > kMaxContours) return VarFault::tooLarge;
  int last = -1;
  for (int i = 0; i < points.numberOfContours; ++i) {
    const std::uint16_t contourEnd = cursor.u16();
    if (static_cast<int>(contourEnd) <= last && i > 0) return VarFault::damaged;
    points.contourEnd[i] = contourEnd;
    last = contourEnd;
  }
  points.contourCount = points.numberOfContours;
  const int count = last + 1;
  if (count + kPhantomPoints > kMaxGlyphPoints) return VarFault::tooLarge;
  points.instructionLength = cursor.u16();
  points.instructionsOffset = points.dataOffset + cursor.at;
  cursor.at += points.instructionLength;
  // The stored flags go into flags for now; the kept bits replace them below.
  for (int i = 0; i < count;) {
    const std::uint8_t flag = cursor.u8();
    int repeats = (flag & kRepeat) != 0 ? cursor.u8() : 0;
    points.flags[i++] = flag;
    for (; repeats > 0 && i < count; --repeats) points.flags[i++] = flag;
    if (repeats > 0 || cursor.failed) return VarFault::damaged;
  }
  readCoordinates(cursor, points.flags, count, kXShort, kXSameOrPositive, points.x);
  readCoordinates(cursor, points.flags, count, kYShort, kYSameOrPositive, points.y);
  if (cursor.failed) return VarFault::damaged;
  for (int i = 0; i < count; ++i) points.flags[i] &= kKeptFlags;
  points.pointCount = count;
  return VarFault::none;
}

// Composite glyph, after the 10-byte header, components one after the other:
//   uint16 flags, uint16 glyphIndex, two arguments (int16 or uint16 with kArgsAreWords, else
//   int8 or uint8; signed when they are an offset), then an F2Dot14 scale (kHaveScale), two
//   (kHaveXAndYScale) or four (kHaveTwoByTwo); kMoreComponents on all but the last. With
//   kHaveInstructions on a component: uint16 instructionLength and the instructions at the end.
VarFault readCompositeGlyph(ByteCursor cursor, GlyphPoints& points) {
  bool instructions = false;
  std::uint16_t flags = kMoreComponents;
  int count = 0;
  while ((flags & kMoreComponents) != 0) {
    if (count == kMaxComponents || count + kPhantomPoints == kMaxGlyphPoints) {
      return VarFault::tooLarge;
    }
    Component& component = points.components[count];
    flags = cursor.u16();
    component.flags = flags;
    component.glyph = cursor.u16();
    const bool offset = (flags & kArgsAreXYValues) != 0;
    if ((flags & kArgsAreWords) != 0) {
      component.argument1 = offset ? cursor.s16() : cursor.u16();
      component.argument2 = offset ? cursor.s16() : cursor.u16();
    } else {
      component.argument1 = offset ? cursor.s8() : cursor.u8();
      component.argument2 = offset ? cursor.s8() : cursor.u8();
    }
    component.transformCount = (flags & kHaveTwoByTwo) != 0     ? 4
                               : (flags & kHaveXAndYScale) != 0 ? 2
                               : (flags & kHaveScale) != 0      ? 1
                                                                : 0;
    for (int i = 0; i < component.transformCount; ++i) component.transform[i] = cursor.s16();
    instructions = instructions || (flags & kHaveInstructions) != 0;
    // The component's offset is the point gvar varies for it.
    points.x[count] = offset ? component.argument1 : 0;
    points.y[count] = offset ? component.argument2 : 0;
    points.flags[count] = 0;
    ++count;
    if (cursor.failed) return VarFault::damaged;
  }
  if (instructions) {
    points.instructionLength = cursor.u16();
    points.instructionsOffset = points.dataOffset + cursor.at;
    cursor.at += points.instructionLength;
  }
  if (cursor.failed || cursor.at > cursor.length) return VarFault::damaged;
  points.componentCount = count;
  points.pointCount = count;
  return VarFault::none;
}

}  // namespace

// Glyph header: 0 int16 numberOfContours (-1: composite), 2 int16 xMin, 4 yMin, 6 xMax, 8 yMax.
// The phantom points: (xMin - lsb, 0), that plus (advance, 0), and two at (0, 0) for the vertical
// metrics, which are not read.
VarFault loadGlyphPoints(const VariableFont& font, std::uint16_t glyph, GlyphPoints& points,
                         Component* components) {
  points.glyph = glyph;
  points.numberOfContours = 0;
  points.xMin = points.yMin = points.xMax = points.yMax = 0;
  points.instructionsOffset = 0;
  points.instructionLength = 0;
  points.contourCount = 0;
  points.pointCount = 0;
  points.componentCount = 0;
  points.components = components;
  if (glyph >= font.glyphCount || !glyphDataOf(font, glyph, points.dataOffset, points.dataLength)) {
    return VarFault::damaged;
  }
  VarFault fault = VarFault::none;
  if (points.dataLength > 0) {
    // The glyph's bytes at hand: no other read of the input comes between.
    const unsigned char* bytes = bytesAtHand(font.glyf, points.dataOffset, points.dataLength,
                                             points.copy, sizeof points.copy);
    if (bytes == nullptr) return VarFault::tooLarge;
    ByteCursor header = byteCursorAt(bytes, points.dataLength, 0);
    points.numberOfContours = header.s16();
    points.xMin = header.s16();
    points.yMin = header.s16();
    points.xMax = header.s16();
    points.yMax = header.s16();
    if (header.failed) return VarFault::damaged;
    if (points.numberOfContours > 0) fault = readSimpleGlyph(header, points);
    if (points.numberOfContours < 0) fault = readCompositeGlyph(header, points);
  }
  if (fault != VarFault::none) return fault;
  std::uint16_t advance = 0;
  std::int16_t lsb = 0;
  horizontalMetricsOf(font, glyph, advance, lsb);
  const int first = points.pointCount;
  points.x[first] = points.xMin - lsb;
  points.y[first] = 0;
  points.x[first + 1] = points.x[first] + advance;
  points.y[first + 1] = 0;
  for (int i = first + 2; i < first + kPhantomPoints; ++i) points.x[i] = points.y[i] = 0;
  for (int i = 0; i < first + kPhantomPoints; ++i) points.dx[i] = points.dy[i] = 0;
  return VarFault::none;
}

}  // namespace orvale
