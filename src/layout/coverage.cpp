#include "layout/coverage.h"

namespace orvale {

namespace {

// Range records of Coverage and ClassDef format 2 (6 bytes): start glyph, end glyph, value.
constexpr std::uint32_t kRangeSize = 6;
constexpr std::uint32_t kRangeStart = 0;
constexpr std::uint32_t kRangeEnd = 2;
constexpr std::uint32_t kRangeValue = 4;

// The first index from low on (below count) whose value is not below the glyph, in values that
// ascend. The glyphs of a set are sought in ascending order, each from where the last one was
// found, so the search gallops: it doubles its step from low until it passes the glyph, then
// halves the last step.
template <typename Index, typename ValueAt>
Index gallopTo(Index low, Index count, std::uint16_t glyph, ValueAt valueAt) {
  Index high = low;
  Index step = 1;
  while (high < count && valueAt(high) < glyph) {
    low = high + 1;
    high += step;
    step *= 2;
  }
  if (high > count) high = count;
  while (low < high) {
    const Index middle = low + (high - low) / 2;
    if (valueAt(middle) < glyph) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return low;
}

// The first record from low on whose field is not below the glyph, in records that ascend by
// that field (the glyphs of format 1, the end glyphs of the ranges of format 2).
std::uint32_t firstNotBelow(const RecordArray& records, std::uint32_t field, std::uint32_t low,
                            std::uint32_t count, std::uint16_t glyph) {
  return gallopTo(low, count, glyph, [&](std::uint32_t i) { return records.u16(i, field); });
}

// The same search in the glyphs of the set: the first slot from low on whose glyph is not below
// the one sought.
int firstSlotNotBelow(const LayoutGlyphs& glyphs, int low, std::uint16_t glyph) {
  return gallopTo(low, glyphs.count, glyph, [&](int slot) { return glyphs.glyph[slot]; });
}

// Finds the glyphs of the set in ranges ascending by glyph (Coverage and ClassDef format 2):
// found(slot, range, glyph - start) is called for each glyph inside a range. Both lists ascend,
// so each side skips ahead over the other's gaps.
template <typename Found>
void rangesOfSlots(const RecordArray& ranges, std::uint32_t count, const LayoutGlyphs& glyphs,
                   Found found) {
  std::uint32_t at = 0;
  int slot = 0;
  while (slot < glyphs.count && at < count) {
    const std::uint16_t glyph = glyphs.glyph[slot];
    const std::uint16_t start = ranges.u16(at, kRangeStart);
    if (glyph > ranges.u16(at, kRangeEnd)) {
      at = firstNotBelow(ranges, kRangeEnd, at, count, glyph);
    } else if (glyph < start) {
      slot = firstSlotNotBelow(glyphs, slot, start);
    } else {
      found(slot, at, static_cast<std::uint16_t>(glyph - start));
      ++slot;
    }
  }
}

}  // namespace

// --- Coverage ------------------------------------------------------------------------------------

// Coverage table
//   format 1:  0 uint16 format = 1, 2 uint16 glyphCount, 4 uint16 glyphArray[glyphCount]
//   format 2:  0 uint16 format = 2, 2 uint16 rangeCount, 4 RangeRecord[rangeCount]
//   RangeRecord (6 bytes): uint16 startGlyphID, uint16 endGlyphID, uint16 startCoverageIndex
// Glyphs and ranges are in ascending glyph order.
bool readCoverage(TableView parent, std::uint32_t offset, Coverage& coverage) {
  coverage = Coverage{};
  if (offset == 0) return true;
  TableView view;
  std::uint16_t format = 0;
  std::uint16_t count = 0;
  if (!parent.part(offset, view) || !view.u16(0, format) || !view.u16(2, count)) return false;
  const std::uint32_t recordSize = format == 1 ? 2 : format == 2 ? 6 : 0;
  if (recordSize == 0 || !view.holds(4, count * recordSize)) return false;
  coverage = Coverage{view, format, count};
  return true;
}

int coverageIndex(const Coverage& coverage, std::uint16_t glyph) {
  if (coverage.format == 1) {
    const RecordArray glyphs = recordArray(coverage.view, 4, coverage.count, 2);
    const std::uint32_t at = firstNotBelow(glyphs, 0, 0, coverage.count, glyph);
    return at < coverage.count && glyphs.u16(at, 0) == glyph ? static_cast<int>(at) : -1;
  }
  if (coverage.format == 2) {
    const RecordArray ranges = recordArray(coverage.view, 4, coverage.count, kRangeSize);
    const std::uint32_t at = firstNotBelow(ranges, kRangeEnd, 0, coverage.count, glyph);
    if (at == coverage.count) return -1;
    const std::uint16_t start = ranges.u16(at, kRangeStart);
    if (glyph < start) return -1;
    return ranges.u16(at, kRangeValue) + (glyph - start);
  }
  return -1;
}

void coverageOfSlots(const Coverage& coverage, const LayoutGlyphs& glyphs, int* index) {
  for (int slot = 0; slot < glyphs.count; ++slot) index[slot] = -1;
  if (coverage.format == 1) {
    // Both the covered glyphs and the glyphs of the set ascend: each side skips ahead over the
    // other's gaps.
    const RecordArray array = recordArray(coverage.view, 4, coverage.count, 2);
    std::uint32_t at = 0;
    int slot = 0;
    while (slot < glyphs.count && at < coverage.count) {
      const std::uint16_t covered = array.u16(at, 0);
      const std::uint16_t glyph = glyphs.glyph[slot];
      if (covered < glyph) {
        at = firstNotBelow(array, 0, at, coverage.count, glyph);
      } else if (glyph < covered) {
        slot = firstSlotNotBelow(glyphs, slot, covered);
      } else {
        index[slot++] = static_cast<int>(at++);
      }
    }
  } else if (coverage.format == 2) {
    const RecordArray ranges = recordArray(coverage.view, 4, coverage.count, kRangeSize);
    rangesOfSlots(ranges, coverage.count, glyphs,
                  [&](int slot, std::uint32_t range, std::uint16_t past) {
                    index[slot] = ranges.u16(range, kRangeValue) + past;
                  });
  }
}

// --- ClassDef ------------------------------------------------------------------------------------

// ClassDef table; a glyph it does not list has class 0.
//   format 1:  0 uint16 format = 1, 2 uint16 startGlyphID, 4 uint16 glyphCount,
//              6 uint16 classValueArray[glyphCount] (the classes of startGlyphID on)
//   format 2:  0 uint16 format = 2, 2 uint16 classRangeCount, 4 ClassRangeRecord[classRangeCount]
//   ClassRangeRecord (6 bytes): uint16 startGlyphID, uint16 endGlyphID, uint16 class
bool readClassDef(TableView parent, std::uint32_t offset, ClassDef& classDef) {
  classDef = ClassDef{};
  if (offset == 0) return true;
  TableView view;
  std::uint16_t format = 0;
  if (!parent.part(offset, view) || !view.u16(0, format)) return false;
  if (format == 1) {
    std::uint16_t start = 0;
    std::uint16_t count = 0;
    if (!view.u16(2, start) || !view.u16(4, count) || !view.holds(6, 2u * count)) return false;
    classDef = ClassDef{view, 1, start, count};
    return true;
  }
  if (format == 2) {
    std::uint16_t count = 0;
    if (!view.u16(2, count) || !view.holds(4, 6u * count)) return false;
    classDef = ClassDef{view, 2, 0, count};
    return true;
  }
  return false;
}

std::uint16_t classOfGlyph(const ClassDef& classDef, std::uint16_t glyph) {
  if (classDef.format == 1) {
    if (glyph < classDef.startGlyph || glyph - classDef.startGlyph >= classDef.count) return 0;
    std::uint16_t value = 0;
    classDef.view.u16(6 + 2u * (glyph - classDef.startGlyph), value);
    return value;
  }
  if (classDef.format == 2) {
    const RecordArray ranges = recordArray(classDef.view, 4, classDef.count, kRangeSize);
    const std::uint32_t at = firstNotBelow(ranges, kRangeEnd, 0, classDef.count, glyph);
    if (at == classDef.count || glyph < ranges.u16(at, kRangeStart)) return 0;
    return ranges.u16(at, kRangeValue);
  }
  return 0;
}

void classesOfSlots(const ClassDef& classDef, const LayoutGlyphs& glyphs, std::uint16_t* classes) {
  for (int slot = 0; slot < glyphs.count; ++slot) classes[slot] = 0;
  if (classDef.format == 1) {
    const RecordArray values = recordArray(classDef.view, 6, classDef.count, 2);
    for (int slot = 0; slot < glyphs.count; ++slot) {
      const std::uint16_t glyph = glyphs.glyph[slot];
      if (glyph >= classDef.startGlyph && glyph - classDef.startGlyph < classDef.count) {
        classes[slot] = values.u16(glyph - classDef.startGlyph, 0u);
      }
    }
  } else if (classDef.format == 2) {
    const RecordArray ranges = recordArray(classDef.view, 4, classDef.count, kRangeSize);
    rangesOfSlots(ranges, classDef.count, glyphs,
                  [&](int slot, std::uint32_t range, std::uint16_t) {
                    classes[slot] = ranges.u16(range, kRangeValue);
                  });
  }
}

}  // namespace orvale
