#include "variation/glyph_variations.h"

#include "variation/item_variation_store.h"
#include "variation/view_cursor.h"

namespace orvale {

namespace {

// tupleVariationCount flags, and tupleIndex flags of a TupleVariationHeader.
constexpr std::uint16_t kSharedPointNumbers = 0x8000;
constexpr std::uint16_t kTupleCountMask = 0x0FFF;
constexpr std::uint16_t kEmbeddedPeakTuple = 0x8000;
constexpr std::uint16_t kIntermediateRegion = 0x4000;
constexpr std::uint16_t kPrivatePointNumbers = 0x2000;
constexpr std::uint16_t kTupleIndexMask = 0x0FFF;
// Packed point numbers and packed deltas.
constexpr std::uint8_t kPointsAreWords = 0x80;
constexpr std::uint8_t kPointRunCountMask = 0x7F;
constexpr std::uint8_t kDeltasAreZero = 0x80;
constexpr std::uint8_t kDeltasAreWords = 0x40;
constexpr std::uint8_t kDeltaRunCountMask = 0x3F;

// Packed deltas read one at a time: runs of a control byte (zeros, int16s or int8s, count - 1
// in the low six bits) and their values.
struct DeltaReader {
  ByteCursor cursor;
  int left;  // values left in the current run
  std::uint8_t control;

  std::int32_t next() {
    if (left == 0) {
      control = cursor.u8();
      left = (control & kDeltaRunCountMask) + 1;
    }
    --left;
    if ((control & kDeltasAreZero) != 0) return 0;
    if ((control & kDeltasAreWords) != 0) return cursor.s16();
    return cursor.s8();
  }
};

// The scalar of one tuple: the product of each axis's tent, the peak from the header or from the
// shared tuples, the start and end from the header (intermediate region) or else 0 and the peak.
double tupleScalar(const GvarTable& gvar, const Location& location, ByteCursor& header,
                   std::uint16_t tupleIndex, bool& ok) {
  std::int16_t peak[kMaxAxes];
  const int axisCount = gvar.axisCount;
  if ((tupleIndex & kEmbeddedPeakTuple) != 0) {
    for (int i = 0; i < axisCount; ++i) peak[i] = header.s16();
  } else {
    const std::uint32_t index = tupleIndex & kTupleIndexMask;
    if (index >= gvar.sharedTupleCount) ok = false;
    ViewCursor shared = cursorAt(
        gvar.table, gvar.sharedTuplesOffset + index * 2u * static_cast<unsigned>(axisCount));
    for (int i = 0; i < axisCount; ++i) peak[i] = shared.s16();
    if (shared.failed) ok = false;
  }
  double scalar = 1;
  const bool intermediate = (tupleIndex & kIntermediateRegion) != 0;
  std::int16_t start[kMaxAxes];
  std::int16_t end[kMaxAxes];
  for (int i = 0; i < axisCount; ++i) start[i] = intermediate ? header.s16() : 0;
  for (int i = 0; i < axisCount; ++i) end[i] = intermediate ? header.s16() : 0;
  for (int i = 0; i < axisCount && scalar != 0; ++i) {
    if (!intermediate) {
      start[i] = peak[i] < 0 ? peak[i] : 0;
      end[i] = peak[i] > 0 ? peak[i] : 0;
    }
    const std::int16_t coordinate = i < location.axisCount ? location.coordinates[i] : 0;
    scalar *= tentScalar(start[i], peak[i], end[i], coordinate);
  }
  if (header.failed) ok = false;
  return scalar;
}

// The IUP rule for one coordinate of one point, from the two reference points (default
// coordinates c1, c2, deltas d1, d2).
double inferredDelta(std::int32_t c, std::int32_t c1, double d1, std::int32_t c2, double d2) {
  if (c1 == c2) return d1 == d2 ? d1 : 0;
  if (c1 > c2) {
    const std::int32_t c0 = c1;
    c1 = c2;
    c2 = c0;
    const double d0 = d1;
    d1 = d2;
    d2 = d0;
  }
  if (c <= c1) return d1;
  if (c >= c2) return d2;
  return d1 + (c - c1) * (d2 - d1) / (c2 - c1);
}

// The unlisted points after reference point first up to (not including) reference point next,
// along the contour [start, end].
void inferRun(const GlyphPoints& points, TupleScratch& scratch, int start, int end, int first,
              int next) {
  for (int p = first == end ? start : first + 1; p != next; p = p == end ? start : p + 1) {
    scratch.x[p] = inferredDelta(points.x[p], points.x[first], scratch.x[first], points.x[next],
                                 scratch.x[next]);
    scratch.y[p] = inferredDelta(points.y[p], points.y[first], scratch.y[first], points.y[next],
                                 scratch.y[next]);
  }
}

}  // namespace

// gvar header:
//   0  uint16    majorVersion = 1, 2 uint16 minorVersion
//   4  uint16    axisCount
//   6  uint16    sharedTupleCount
//   8  Offset32  sharedTuplesOffset (from gvar): sharedTupleCount tuples of axisCount F2Dot14
//   12 uint16    glyphCount
//   14 uint16    flags: bit 0 set, the offsets below are Offset32, else Offset16 halves
//   16 Offset32  glyphVariationDataArrayOffset (from gvar)
//   20           glyphVariationDataOffsets[glyphCount + 1] (from that array)
bool readGvar(TableView gvar, GvarTable& table) {
  table = GvarTable{};
  if (gvar.length() == 0) return true;
  std::uint16_t major = 0;
  std::uint16_t flags = 0;
  if (!gvar.u16(0, major) || major != 1 || !gvar.u16(4, table.axisCount) ||
      !gvar.u16(6, table.sharedTupleCount) || !gvar.u32(8, table.sharedTuplesOffset) ||
      !gvar.u16(12, table.glyphCount) || !gvar.u16(14, flags) ||
      !gvar.u32(16, table.dataArrayOffset) || table.axisCount > kMaxAxes) {
    table = GvarTable{};
    return false;
  }
  table.longOffsets = (flags & 1) != 0;
  const std::uint32_t offsetSize = table.longOffsets ? 4 : 2;
  if (!gvar.holds(20, offsetSize * (table.glyphCount + 1u)) ||
      !gvar.holds(table.sharedTuplesOffset, 2u * table.axisCount * table.sharedTupleCount)) {
    table = GvarTable{};
    return false;
  }
  table.table = gvar;
  table.present = true;
  return true;
}

// The count byte (0: every point; with the high bit, 15 bits with the next byte), then runs: a
// control byte (kPointsAreWords, count - 1 in the low seven bits) and that many uint8 or uint16
// differences, each point number the previous one plus its difference.
bool readPackedPoints(const unsigned char* bytes, std::uint32_t length, std::uint32_t& at,
                      std::uint16_t* points, int capacity, int& count, bool& all) {
  ByteCursor cursor = byteCursorAt(bytes, length, at);
  int total = cursor.u8();
  if ((total & 0x80) != 0) total = ((total & 0x7F) << 8) | cursor.u8();
  all = total == 0;
  count = 0;
  if (total > capacity) return false;
  std::uint16_t point = 0;
  while (count < total && !cursor.failed) {
    const std::uint8_t control = cursor.u8();
    const int run = (control & kPointRunCountMask) + 1;
    if (count + run > total) return false;
    for (int i = 0; i < run; ++i) {
      point = static_cast<std::uint16_t>(
          point + ((control & kPointsAreWords) != 0 ? cursor.u16() : cursor.u8()));
      points[count++] = point;
    }
  }
  at = cursor.at;
  return !cursor.failed;
}

void inferUntouchedDeltas(const GlyphPoints& points, TupleScratch& scratch) {
  int start = 0;
  for (int c = 0; c < points.contourCount; ++c) {
    const int end = points.contourEnd[c];
    int firstTouched = -1;
    for (int p = start; p <= end; ++p) {
      if (scratch.touched[p]) {
        firstTouched = p;
        break;
      }
    }
    // A contour with no listed point does not move; one listed point moves it whole. The walk
    // goes once round the contour from the first listed point back to it.
    if (firstTouched >= 0) {
      int reference = firstTouched;
      int p = firstTouched;
      do {
        p = p == end ? start : p + 1;
        if (!scratch.touched[p]) continue;
        inferRun(points, scratch, start, end, reference, p);
        reference = p;
      } while (p != firstTouched);
    }
    start = end + 1;
  }
}

// GlyphVariationData:
//   0  uint16    tupleVariationCount: kSharedPointNumbers, and the count in the low 12 bits
//   2  Offset16  dataOffset: the serialized data (from here): shared point numbers when
//                flagged, then each tuple's private point numbers (when flagged), x deltas and
//                y deltas, variationDataSize bytes in all
//   4  TupleVariationHeader[count]: 0 uint16 variationDataSize, 2 uint16 tupleIndex, then the
//      embedded peak tuple and the intermediate start and end tuples when flagged
VarFault addGlyphDeltas(const GvarTable& gvar, const Location& location, GlyphPoints& points,
                        TupleScratch& scratch) {
  if (!gvar.present || points.glyph >= gvar.glyphCount) return VarFault::none;
  std::uint32_t start = 0;
  std::uint32_t next = 0;
  if (gvar.longOffsets) {
    gvar.table.u32(20 + 4u * points.glyph, start);
    gvar.table.u32(24 + 4u * points.glyph, next);
  } else {
    std::uint16_t half = 0;
    gvar.table.u16(20 + 2u * points.glyph, half);
    start = 2u * half;
    gvar.table.u16(22 + 2u * points.glyph, half);
    next = 2u * half;
  }
  if (next <= start) return next == start ? VarFault::none : VarFault::damaged;
  TableView view;
  if (start > 0xFFFFFFFFu - gvar.dataArrayOffset ||
      !gvar.table.part(gvar.dataArrayOffset + start, next - start, view)) {
    return VarFault::damaged;
  }
  // A copy: reads of the shared tuples come between.
  const std::uint32_t length = next - start;
  if (length > sizeof scratch.data) return VarFault::tooLarge;
  if (!view.bytes(0, length, scratch.data)) return VarFault::damaged;
  const unsigned char* const data = scratch.data;
  ByteCursor header = byteCursorAt(data, length, 0);
  const std::uint16_t countField = header.u16();
  std::uint32_t serialized = header.u16();
  const int total = totalPoints(points);
  int sharedCount = 0;
  bool sharedAll = true;
  if ((countField & kSharedPointNumbers) != 0 &&
      !readPackedPoints(data, length, serialized, scratch.sharedPoints, kMaxGlyphPoints,
                        sharedCount, sharedAll)) {
    return VarFault::damaged;
  }
  for (int t = 0; t < (countField & kTupleCountMask); ++t) {
    const std::uint16_t dataSize = header.u16();
    const std::uint16_t tupleIndex = header.u16();
    bool ok = !header.failed;
    const double scalar = tupleScalar(gvar, location, header, tupleIndex, ok);
    if (!ok) return VarFault::damaged;
    std::uint32_t at = serialized;
    serialized += dataSize;
    if (scalar == 0) continue;
    const std::uint16_t* listed = scratch.sharedPoints;
    int count = sharedCount;
    bool all = sharedAll;
    if ((tupleIndex & kPrivatePointNumbers) != 0) {
      if (!readPackedPoints(data, length, at, scratch.privatePoints, kMaxGlyphPoints, count, all)) {
        return VarFault::damaged;
      }
      listed = scratch.privatePoints;
    }
    DeltaReader reader{byteCursorAt(data, length, at), 0, 0};
    // Every point listed: nothing to infer, the deltas go straight to the sums.
    if (all) {
      for (int p = 0; p < total; ++p) points.dx[p] += scalar * reader.next();
      for (int p = 0; p < total; ++p) points.dy[p] += scalar * reader.next();
      if (reader.cursor.failed || reader.cursor.at > serialized) return VarFault::damaged;
      continue;
    }
    for (int p = 0; p < total; ++p) {
      scratch.x[p] = scratch.y[p] = 0;
      scratch.touched[p] = false;
    }
    for (int i = 0; i < count; ++i) {
      const int p = listed[i];
      const std::int32_t delta = reader.next();
      if (p >= total) continue;
      scratch.x[p] = delta;
      scratch.touched[p] = true;
    }
    for (int i = 0; i < count; ++i) {
      const int p = listed[i];
      const std::int32_t delta = reader.next();
      if (p < total) scratch.y[p] = delta;
    }
    if (reader.cursor.failed || reader.cursor.at > serialized) return VarFault::damaged;
    // Only the outline of a simple glyph is inferred; unlisted components and phantom points
    // keep no delta.
    if (points.numberOfContours > 0) inferUntouchedDeltas(points, scratch);
    for (int p = 0; p < total; ++p) {
      points.dx[p] += scalar * scratch.x[p];
      points.dy[p] += scalar * scratch.y[p];
    }
  }
  return VarFault::none;
}

}  // namespace orvale
