#include "layout/gpos.h"

#include <bit>
#include <cstring>

#include "base/console.h"
#include "pl/comments.h"

namespace orvale {

namespace {

constexpr std::uint16_t kPairAdjustment = 2;
constexpr int kCommentLevel = 1;

// The pair subtables read per table at most; a font past that is cut short with a message, so
// that a table whose lookups point at the same subtables over and over cannot hold the run.
constexpr int kPairSubtableMax = 1024;

// ValueFormat bits: those ahead of XAdvance in a ValueRecord, XAdvance, and the offset of its
// device table, which follows the four values and the two placement devices.
constexpr std::uint16_t kXPlacement = 0x0001;
constexpr std::uint16_t kYPlacement = 0x0002;
constexpr std::uint16_t kXAdvance = 0x0004;
constexpr std::uint16_t kXAdvanceDevice = 0x0040;
constexpr std::uint16_t kAheadOfXAdvanceDevice = 0x003F;

// A shaper sizes a ValueRecord by every bit set in its format, reserved ones too: one 16-bit
// field each, device offsets included.
std::uint32_t valueRecordSize(std::uint16_t format) {
  return 2u * static_cast<std::uint32_t>(std::popcount(format));
}
std::uint32_t xAdvanceField(std::uint16_t format) {
  return (format & kXPlacement ? 2u : 0u) + (format & kYPlacement ? 2u : 0u);
}
std::uint32_t xAdvanceDeviceField(std::uint16_t format) {
  return 2u * static_cast<std::uint32_t>(
                  std::popcount(static_cast<unsigned>(format & kAheadOfXAdvanceDevice)));
}

// Where a ValueRecord's XAdvance and its device offset lie, and whether it has them; the device
// counts only at a location of a variable font.
struct AdvanceFields {
  bool value;
  bool device;
  std::uint32_t valueField;
  std::uint32_t deviceField;
};
AdvanceFields advanceFields(std::uint16_t format, const LayoutVariations& variations,
                            std::uint32_t recordStart) {
  return AdvanceFields{
      (format & kXAdvance) != 0, variations.active && (format & kXAdvanceDevice) != 0,
      recordStart + xAdvanceField(format), recordStart + xAdvanceDeviceField(format)};
}

// The records of a subtable, taken from the input's buffer at once; but with device tables the
// reads of GDEF's store may refill the buffer of a file's input between two records, so they are
// read through the view then (bytes in memory stay where they are).
RecordArray pairRecords(const FontJob& job, const AdvanceFields& advance, TableView view,
                        std::uint32_t offset, std::uint32_t count, std::uint32_t size) {
  RecordArray records = recordArray(view, offset, count, size);
  if (advance.device && job.input->fd >= 0) records.bytes = nullptr;
  return records;
}

constexpr std::uint32_t kDeviceCacheSize = 256;

// The state of one lookup: the glyphs it skips, the pairs its subtables have decided (the first
// subtable that applies to a pair wins), and what each subtable found for the glyphs of the set.
struct LookupWork {
  bool skipped[kLayoutGlyphMax];
  std::uint64_t decided[kLayoutGlyphMax][kLayoutGlyphMax / 64];
  int coverage[kLayoutGlyphMax];
  std::uint16_t class1[kLayoutGlyphMax];
  std::uint16_t class2[kLayoutGlyphMax];
  std::uint16_t pairSet[kLayoutGlyphMax];  // format 1: offset of the first glyph's PairSet
  std::uint16_t pairCount[kLayoutGlyphMax];
  // Format 2: the distinct classes of the second glyphs, and their slots class by class: class k
  // has members[classStart[k]] up to members[classStart[k + 1]].
  std::uint16_t classes[kLayoutGlyphMax];
  std::uint16_t classStart[kLayoutGlyphMax + 1];
  std::uint8_t members[kLayoutGlyphMax];
  // At a location: the deltas of the subtable's device tables met so far, by their place in it
  // (records share them), so that each is worked out once.
  std::uint32_t deviceAt[kDeviceCacheSize];
  std::int32_t deviceValue[kDeviceCacheSize];
};

// The delta of the device table at offset from base (the subtable's place of the table that
// holds the record); 0 for none. An entry of place 0 is empty: no device table lies there.
std::int32_t subtableDeviceDelta(LookupWork& work, const LayoutVariations& variations,
                                 TableView subtable, std::uint32_t base, std::uint16_t offset) {
  if (offset == 0) return 0;
  const std::uint32_t at = base + offset;
  const std::uint32_t slot = (at >> 1) % kDeviceCacheSize;
  if (work.deviceAt[slot] == at) return work.deviceValue[slot];
  TableView holder;
  subtable.part(base, holder);
  const std::int32_t delta = deviceDelta(variations, holder, offset);
  work.deviceAt[slot] = at;
  work.deviceValue[slot] = delta;
  return delta;
}

// The slot of each glyph number plus 1: filled for the set at the start of the work and emptied
// again at its end.
void fillSlotsByGlyph(const LayoutGlyphs& glyphs, std::uint16_t* slotByGlyph) {
  for (int slot = 0; slot < glyphs.count; ++slot) {
    slotByGlyph[glyphs.glyph[slot]] = static_cast<std::uint16_t>(slot + 1);
  }
}
void emptySlotsByGlyph(const LayoutGlyphs& glyphs, std::uint16_t* slotByGlyph) {
  for (int slot = 0; slot < glyphs.count; ++slot) slotByGlyph[glyphs.glyph[slot]] = 0;
}

// The pair subtable being applied: its view, its place for the messages, its value formats.
struct PairSubtable {
  TableView view;
  std::uint16_t lookup;
  std::uint16_t index;
  std::uint16_t valueFormat1;
  std::uint16_t valueFormat2;
};

// Adds a lookup's value to the pair's total.
inline void addToPair(GposKerning& kerning, int left, int right, std::int32_t value) {
  if (value == 0) return;
  std::uint64_t& word = kerning.kerned[left][right / 64];
  const std::uint64_t bit = std::uint64_t{1} << (right % 64);
  if ((word & bit) == 0) {
    word |= bit;
    storeTotal(kerning, left, right, value);
    ++kerning.pairCount;
    return;
  }
  // Values of later lookups can bring a total back to 0, or away from it.
  const std::int32_t total = storedTotal(kerning, left, right);
  kerning.pairCount -= total != 0 ? 1 : 0;
  storeTotal(kerning, left, right, total + value);
  kerning.pairCount += total + value != 0 ? 1 : 0;
}

// Marks the pair decided by the subtable at hand; false when an earlier subtable decided it.
inline bool decide(LookupWork& work, int left, int right) {
  std::uint64_t& word = work.decided[left][right / 64];
  const std::uint64_t bit = std::uint64_t{1} << (right % 64);
  if ((word & bit) != 0) return false;
  word |= bit;
  return true;
}

// PairPosFormat1:
//   0 uint16 format = 1, 2 Offset16 coverage, 4 uint16 valueFormat1, 6 uint16 valueFormat2,
//   8 uint16 pairSetCount, 10 Offset16 pairSetOffsets[pairSetCount] (from the subtable)
// PairSet: 0 uint16 pairValueCount, 2 PairValueRecord[pairValueCount], ascending by second glyph
// PairValueRecord: uint16 secondGlyph, ValueRecord valueRecord1, ValueRecord valueRecord2
// A pair applies when the PairSet of its first glyph lists the second; else the next subtable
// is tried.
void applyFormat1(FontJob& job, PairSubtable& pairs, GposKerning& kerning, LayoutDamage& damage,
                  LookupWork& work, const std::uint16_t* slotByGlyph,
                  const LayoutVariations& variations) {
  const TableView& view = pairs.view;
  const LayoutGlyphs& glyphs = kerning.glyphs;
  std::uint16_t coverageOffset = 0;
  std::uint16_t setCount = 0;
  Coverage coverage;
  if (!view.u16(2, coverageOffset) || !view.u16(4, pairs.valueFormat1) ||
      !view.u16(6, pairs.valueFormat2) || !view.u16(8, setCount) ||
      !view.holds(10, 2u * setCount) || !readCoverage(view, coverageOffset, coverage)) {
    skipDamaged(job, damage, "lookup %u, subtable %u does not fit the table", pairs.lookup,
                pairs.index);
    return;
  }
  const std::uint32_t recordSize =
      2 + valueRecordSize(pairs.valueFormat1) + valueRecordSize(pairs.valueFormat2);
  coverageOfSlots(coverage, glyphs, work.coverage);
  // The PairSets of the first glyphs are checked before any is used, so that a damaged one
  // leaves the whole subtable out.
  for (int left = 0; left < glyphs.count; ++left) {
    work.pairCount[left] = 0;
    const int index = work.coverage[left];
    if (work.skipped[left] || index < 0 || index >= setCount) continue;
    std::uint16_t offset = 0;
    TableView set;
    std::uint16_t count = 0;
    view.u16(10 + 2u * static_cast<std::uint32_t>(index), offset);
    if (offset == 0) continue;
    if (!view.part(offset, set) || !set.u16(0, count) || !set.holds(2, count * recordSize)) {
      skipDamaged(job, damage, "lookup %u, subtable %u: a PairSet does not fit the table",
                  pairs.lookup, pairs.index);
      return;
    }
    work.pairSet[left] = offset;
    work.pairCount[left] = count;
  }
  const AdvanceFields advance = advanceFields(pairs.valueFormat1, variations, 2);
  for (int left = 0; left < glyphs.count; ++left) {
    const std::uint32_t count = work.pairCount[left];
    if (count == 0) continue;
    // The records of a valid PairSet ascend by second glyph, one per glyph, so going through
    // them all finds what a search for each second glyph finds.
    const RecordArray records =
        pairRecords(job, advance, view, work.pairSet[left] + 2u, count, recordSize);
    // The device tables of a PairSet's records lie at offsets from the PairSet.
    for (std::uint32_t record = 0; record < count; ++record) {
      const int right = slotByGlyph[records.u16(record, 0)] - 1;
      if (right < 0 || work.skipped[right]) continue;
      if (!decide(work, left, right)) continue;
      std::int32_t value = advance.value ? records.s16(record, advance.valueField) : 0;
      if (advance.device) {
        value += subtableDeviceDelta(work, variations, view, work.pairSet[left],
                                     records.u16(record, advance.deviceField));
      }
      addToPair(kerning, left, right, value);
    }
  }
}

// PairPosFormat2:
//   0 uint16 format = 2, 2 Offset16 coverage, 4 uint16 valueFormat1, 6 uint16 valueFormat2,
//   8 Offset16 classDef1, 10 Offset16 classDef2 (from the subtable),
//   12 uint16 class1Count, 14 uint16 class2Count,
//   16 Class1Record[class1Count], each Class2Record[class2Count], each ValueRecord valueRecord1,
//      ValueRecord valueRecord2
// A covered first glyph decides every pair it starts, even with class 0 or a zero value; a class
// past the counts applies nothing, and the next subtable is tried.
// Format 2: classIndex gives the place (+ 1) of each class among the classes of the second glyphs
// of the set, 0 for the classes none of them has; filled per subtable and emptied again.
void applyFormat2(FontJob& job, PairSubtable& pairs, GposKerning& kerning, LayoutDamage& damage,
                  LookupWork& work, std::uint16_t* classIndex, const LayoutVariations& variations) {
  const TableView& view = pairs.view;
  const LayoutGlyphs& glyphs = kerning.glyphs;
  std::uint16_t coverageOffset = 0;
  std::uint16_t classDef1Offset = 0;
  std::uint16_t classDef2Offset = 0;
  std::uint16_t class1Count = 0;
  std::uint16_t class2Count = 0;
  Coverage coverage;
  ClassDef classDef1;
  ClassDef classDef2;
  const bool headerFits = view.u16(2, coverageOffset) && view.u16(4, pairs.valueFormat1) &&
                          view.u16(6, pairs.valueFormat2) && view.u16(8, classDef1Offset) &&
                          view.u16(10, classDef2Offset) && view.u16(12, class1Count) &&
                          view.u16(14, class2Count);
  const std::uint32_t recordSize =
      valueRecordSize(pairs.valueFormat1) + valueRecordSize(pairs.valueFormat2);
  const std::uint64_t valuesSize = std::uint64_t{class1Count} * class2Count * recordSize;
  if (!headerFits || valuesSize > view.length() - 16u ||
      !readCoverage(view, coverageOffset, coverage) ||
      !readClassDef(view, classDef1Offset, classDef1) ||
      !readClassDef(view, classDef2Offset, classDef2)) {
    skipDamaged(job, damage, "lookup %u, subtable %u does not fit the table", pairs.lookup,
                pairs.index);
    return;
  }
  coverageOfSlots(coverage, glyphs, work.coverage);
  bool anyCovered = false;
  for (int left = 0; left < glyphs.count && !anyCovered; ++left) {
    anyCovered = !work.skipped[left] && work.coverage[left] >= 0;
  }
  if (!anyCovered) return;
  for (int left = 0; left < glyphs.count; ++left) {
    if (!work.skipped[left] && work.coverage[left] >= 0) {
      work.class1[left] = classOfGlyph(classDef1, glyphs.glyph[left]);
    }
  }
  classesOfSlots(classDef2, glyphs, work.class2);

  // The second glyphs the subtable can decide, grouped by class: a row is then read once per
  // class, and only the classes with a value touch their glyphs. The glyphs of each class are
  // counted, the counts summed up to where each class ends, and the glyphs put in from the back,
  // which leaves classStart[k] where class k starts.
  std::uint64_t open[kLayoutGlyphMax / 64] = {};
  int classCount = 0;
  for (int right = 0; right < glyphs.count; ++right) {
    const std::uint16_t class2 = work.class2[right];
    if (work.skipped[right] || class2 >= class2Count) continue;
    open[right / 64] |= std::uint64_t{1} << (right % 64);
    if (classIndex[class2] == 0) {
      work.classes[classCount] = class2;
      work.classStart[classCount] = 0;
      classIndex[class2] = static_cast<std::uint16_t>(++classCount);
    }
    ++work.classStart[classIndex[class2] - 1];
  }
  for (int k = 1; k < classCount; ++k) work.classStart[k] += work.classStart[k - 1];
  work.classStart[classCount] = classCount > 0 ? work.classStart[classCount - 1] : 0;
  for (int right = glyphs.count - 1; right >= 0; --right) {
    if (((open[right / 64] >> (right % 64)) & 1) == 0) continue;
    const int k = classIndex[work.class2[right]] - 1;
    work.members[--work.classStart[k]] = static_cast<std::uint8_t>(right);
  }
  for (int k = 0; k < classCount; ++k) classIndex[work.classes[k]] = 0;
  const AdvanceFields advance = advanceFields(pairs.valueFormat1, variations, 0);
  const std::uint32_t rowSize = class2Count * recordSize;
  for (int left = 0; left < glyphs.count; ++left) {
    const std::uint16_t class1 = work.class1[left];
    if (work.skipped[left] || work.coverage[left] < 0 || class1 >= class1Count) continue;
    std::uint64_t fresh[kLayoutGlyphMax / 64];
    for (int word = 0; word < kLayoutGlyphMax / 64; ++word) {
      fresh[word] = open[word] & ~work.decided[left][word];
      work.decided[left][word] |= fresh[word];
    }
    if (!advance.value && !advance.device) continue;
    const RecordArray row =
        pairRecords(job, advance, view, 16 + class1 * rowSize, class2Count, recordSize);
    for (int k = 0; k < classCount; ++k) {
      std::int32_t value = advance.value ? row.s16(work.classes[k], advance.valueField) : 0;
      if (advance.device) {
        value += subtableDeviceDelta(work, variations, view, 0,
                                     row.u16(work.classes[k], advance.deviceField));
      }
      if (value == 0) continue;
      for (int member = work.classStart[k]; member < work.classStart[k + 1]; ++member) {
        const int right = work.members[member];
        if ((fresh[right / 64] >> (right % 64)) & 1) addToPair(kerning, left, right, value);
      }
    }
  }
}

// Applies the subtables of one pair adjustment lookup in order; subtablesLeft counts down the
// subtables the table may still have read, and goes below 0 once the message was given.
void applyPairLookup(FontJob& job, const Lookup& lookup, const GlyphClasses& classes,
                     const LayoutVariations& variations, GposKerning& kerning, LayoutDamage& damage,
                     LookupWork& work, GposWork& tables, int& subtablesLeft) {
  slotsSkipped(classes, lookup.flags, kerning.glyphs, work.skipped);
  std::memset(work.decided, 0, sizeof work.decided);
  for (std::uint16_t i = 0; i < lookup.subtableCount; ++i) {
    if (subtablesLeft <= 0) {
      if (subtablesLeft == 0) {
        reportFault(job, "The `GPOS' table has over %d pair subtables; the rest were not read.\n",
                    kPairSubtableMax);
      }
      subtablesLeft = -1;
      return;
    }
    --subtablesLeft;
    PairSubtable pairs{TableView(), lookup.index, i, 0, 0};
    if (variations.active) std::memset(work.deviceAt, 0, sizeof work.deviceAt);
    std::uint16_t format = 0;
    if (!lookupSubtable(job, lookup, i, damage, pairs.view)) continue;
    pairs.view.u16(0, format);
    if (format == 1) {
      applyFormat1(job, pairs, kerning, damage, work, tables.slotByGlyph, variations);
    } else if (format == 2) {
      applyFormat2(job, pairs, kerning, damage, work, tables.classIndex, variations);
    } else {
      skipDamaged(job, damage, "lookup %u, subtable %u has format %u", lookup.index, i, format);
    }
  }
}

std::int16_t clampedTotal(std::int32_t total) {
  if (total > INT16_MAX) return INT16_MAX;
  if (total < INT16_MIN) return INT16_MIN;
  return static_cast<std::int16_t>(total);
}

}  // namespace

void readGposKerning(FontJob& job, TableView gpos, const GlyphClasses& classes,
                     const LayoutVariations& variations, const LayoutGlyphs& glyphs,
                     GposKerning& kerning, GposWork& tables) {
  kerning.glyphs = glyphs;
  kerning.kernFeature = false;
  kerning.pairCount = 0;
  std::memset(kerning.kerned, 0, sizeof kerning.kerned);
  if (gpos.length() == 0) return;
  bufferTable(gpos);
  LayoutDamage damage = noDamage(makeTag("GPOS"));
  LookupChoice choice;
  const Location* location = variations.active ? &variations.location : nullptr;
  if (chooseLookups(job, gpos, makeTag("kern"), location, damage, choice)) {
    kerning.kernFeature = choice.featureFound;
    LookupWork work;
    int subtablesLeft = kPairSubtableMax;
    fillSlotsByGlyph(glyphs, tables.slotByGlyph);
    for (std::uint32_t index = 0; index < choice.lookupCount; ++index) {
      const auto lookupIndex = static_cast<std::uint16_t>(index);
      if (!isChosen(choice, lookupIndex)) continue;
      Lookup lookup;
      if (!readLookup(job, choice, lookupIndex, kGposExtension, damage, lookup)) continue;
      if (lookup.type != kPairAdjustment) continue;
      applyPairLookup(job, lookup, classes, variations, kerning, damage, work, tables,
                      subtablesLeft);
    }
    emptySlotsByGlyph(glyphs, tables.slotByGlyph);
  }
  infoComment(job, kCommentLevel, "Kerning pairs: %d", kerning.pairCount);
  warnIfDamaged(job, damage);
}

void GposKernPairs::readPairs(KernPairSink& sink) {
  const LayoutGlyphs& glyphs = kerning_.glyphs;
  KernPair batch[kKernBatchMax];
  int count = 0;
  for (int left = 0; left < glyphs.count; ++left) {
    for (int word = 0; word < kLayoutGlyphMax / 64; ++word) {
      // The kerned pairs of the row, in ascending order of the right slot.
      for (std::uint64_t bits = kerning_.kerned[left][word]; bits != 0; bits &= bits - 1) {
        const int right = word * 64 + std::countr_zero(bits);
        const std::int32_t total = storedTotal(kerning_, left, right);
        if (total == 0) continue;
        batch[count++] = KernPair{glyphs.glyph[left], glyphs.glyph[right], clampedTotal(total)};
        if (count == kKernBatchMax) {
          if (!sink.take(batch, count)) return;
          count = 0;
        }
      }
    }
  }
  if (count > 0) sink.take(batch, count);
}

}  // namespace orvale
