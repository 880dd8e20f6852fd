#include "pl/kern.h"

#include <algorithm>

#include "cli/messages.h"
#include "cli/settings.h"
#include "pl/metrics.h"
#include "pl/pl_writer.h"
#include "ttf/big_endian.h"
#include "ttf/readers.h"
#include "ttf/scratch.h"

namespace orvale {

namespace {

constexpr int kKernLinesWanted = 256;

// Chains the codes below charCount by glyph, so that the codes of a glyph are found at once.
void indexCodesByGlyph(FontJob& job) {
  for (std::int16_t& first : job.firstCodeOfGlyph) first = -1;
  for (int code = charCount - 1; code >= 0; --code) {
    const int glyph = job.glyphIndex[code];
    if (!isMapped(job, code) || glyph < 0 || glyph >= kCodeCount) continue;
    job.nextCodeOfGlyph[code] = job.firstCodeOfGlyph[glyph];
    job.firstCodeOfGlyph[glyph] = static_cast<std::int16_t>(code);
  }
}

// The smallest code mapped to the glyph, or -1. Mapped glyphs come from a byte array, so a glyph
// number of 256 or more has no code.
int firstCodeOf(const FontJob& job, std::uint16_t glyph) {
  return glyph < kCodeCount ? job.firstCodeOfGlyph[glyph] : -1;
}

int nextCodeOf(const FontJob& job, int code) { return job.nextCodeOfGlyph[code]; }

bool isGlyphMapped(const FontJob& job, std::uint16_t glyph) { return firstCodeOf(job, glyph) >= 0; }

double plAmount(const FontJob& job, int value) {
  return value / static_cast<double>(job.unitsPerEm);
}

int magnitude(const KernEntry& entry) { return entry.value < 0 ? -entry.value : entry.value; }

void writeLabel(PlWriter& out, int code) { out.text("  (LABEL ").code(code).text(")\n"); }

void writeKern(PlWriter& out, const FontJob& job, int rightCode, int value) {
  out.text("  (KRN ").code(rightCode).text(" R ").real(plAmount(job, value)).text(")\n");
}

// Label groups are separated by a STOP; a STOP with no group before it is not valid PL.
void startGroup(PlWriter& out, int& groups) {
  if (groups > 0) out.text("  (STOP)\n");
  ++groups;
}

void closeLigTable(PlWriter& out, int groups) { out.text(groups > 0 ? "  (STOP) )\n" : "  )\n"); }

struct KernPair {
  std::uint16_t left;
  std::uint16_t right;
  std::int16_t value;
};

// A pair that crosses the end of the buffer or of the file, read value by value.
[[gnu::noinline]] KernPair readPairSlowly(FontInput* input) {
  KernPair pair;
  pair.left = readU16(input);
  pair.right = readU16(input);
  pair.value = readS16(input);
  return pair;
}

// The six bytes at once when the buffer holds them, as it does for nearly every pair.
inline KernPair readPair(FontInput* input) {
  const unsigned char* bytes = takeBuffered(input, 6);
  if (bytes == nullptr) return readPairSlowly(input);
  return KernPair{static_cast<std::uint16_t>((bytes[0] << 8) | bytes[1]),
                  static_cast<std::uint16_t>((bytes[2] << 8) | bytes[3]),
                  static_cast<std::int16_t>((bytes[4] << 8) | bytes[5])};
}

// One pass over the pairs for every mapped code, writing that code's kerns as they come.
void writeStreamed(FontJob& job, std::uint64_t pairsStart, std::uint16_t nPairs) {
  PlWriter out(job.output);
  int total = 0;
  bool warned = false;
  int groups = 0;
  for (int code = 0; code < charCount; ++code) {
    if (!isMapped(job, code)) continue;
    seekTo(job.input, pairsStart);
    bool labelled = false;
    // Pairs past the end of the file read as all ones and match no code, so the pass ends there.
    for (unsigned i = 0; i < nPairs && !endReached(job.input); ++i) {
      const KernPair pair = readPair(job.input);
      if (job.glyphIndex[code] != pair.left) continue;
      if (!labelled) {
        if (!isGlyphMapped(job, pair.right)) continue;
        startGroup(out, groups);
        writeLabel(out, code);
        labelled = true;
      }
      total += writeKernLinesTo(out, pair.right, pair.value, job);
      if (total > kKernLinesWanted && !warned) {
        std::fprintf(console, "%s: More than 256 kerning data in Kerning Table.\n", job.inputPath);
        warned = true;
      }
    }
  }
  closeLigTable(out, groups);
}

// Collects the entries into scratchBuffer; returns the count, or -1 when they do not fit.
int collectEntries(FontJob& job, std::uint64_t pairsStart, std::uint16_t nPairs) {
  KernEntry* const entries = scratchBuffer.entries;
  int count = 0;
  seekTo(job.input, pairsStart);
  for (unsigned i = 0; i < nPairs && !endReached(job.input); ++i) {
    const KernPair pair = readPair(job.input);
    if (!isGlyphMapped(job, pair.left)) continue;
    if (pair.value == 0) continue;
    for (int right = firstCodeOf(job, pair.right); right >= 0; right = nextCodeOf(job, right)) {
      if (count == kKernEntryMax) {
        std::fprintf(console, "%s: Sorry. Too many kerning data.\n", job.inputPath);
        std::fputs("Try `-kr' flag.\n", console);
        return -1;
      }
      entries[count++] = KernEntry{pair.left, static_cast<std::int16_t>(right), pair.value};
    }
  }
  return count;
}

// The 256 strongest entries, grouped by left glyph in ascending glyph order.
std::int16_t writeSorted(FontJob& job, std::uint64_t pairsStart, std::uint16_t nPairs) {
  const int count = collectEntries(job, pairsStart, nPairs);
  if (count < 0) return -1;
  progressMessage("%d kerning data found.\n", count);
  const int kept = std::min(count, kKernLinesWanted);
  progressMessage("Sorting kerning data by absolute value.\n");

  KernEntry* const entries = scratchBuffer.entries;
  // The strongest entries to the front: only which ones are kept, and the magnitude of the
  // strongest one dropped, depend on this order.
  if (kept < count) {
    std::nth_element(
        entries, entries + kept, entries + count,
        [](const KernEntry& a, const KernEntry& b) { return magnitude(a) > magnitude(b); });
  }
  std::sort(entries, entries + kept,
            [](const KernEntry& a, const KernEntry& b) { return a.leftGlyph < b.leftGlyph; });
  if (kept < count) {
    std::fprintf(console, "%s: The %d kerning data with the absolute value less than\n",
                 job.inputPath, count - kept);
    std::fprintf(console, "%s: or equal to %.7f are ignored.\n", job.inputPath,
                 plAmount(job, magnitude(entries[kept])));
  }

  PlWriter out(job.output);
  int groups = 0;
  for (int i = 0; i < kept; ++i) {
    const KernEntry& entry = entries[i];
    if (i == 0 || entry.leftGlyph != entries[i - 1].leftGlyph) {
      startGroup(out, groups);
      for (int code = firstCodeOf(job, entry.leftGlyph); code >= 0; code = nextCodeOf(job, code)) {
        writeLabel(out, code);
      }
    }
    writeKern(out, job, entry.rightCode, entry.value);
  }
  closeLigTable(out, groups);
  return 0;
}

}  // namespace

int writeKernLines(std::uint16_t rightGlyph, std::int16_t value, FontJob& job) {
  PlWriter out(job.output);
  return writeKernLinesTo(out, rightGlyph, value, job);
}

int writeKernLinesTo(PlWriter& out, std::uint16_t rightGlyph, std::int16_t value, FontJob& job) {
  int lines = 0;
  for (int code = firstCodeOf(job, rightGlyph); code >= 0; code = nextCodeOf(job, code)) {
    writeKern(out, job, code, value);
    ++lines;
  }
  return lines;
}

// kern table, the form with 16-bit header fields
//   0  uint16  version (ignored)
//   2  uint16  nTables
// Subtable header: 0 version (ignored), 2 length (header included), 4 coverage (high byte: format)
// Format-0 body: 6 nPairs, 8 searchRange, 10 entrySelector, 12 rangeShift (all uint16),
//                14 nPairs * {uint16 left glyph, uint16 right glyph, int16 value}
std::int16_t readKernTable(std::uint32_t, FontJob& job) {
  indexCodesByGlyph(job);
  readU16(job.input);
  const std::uint16_t nTables = readU16(job.input);
  bool found = false;
  for (unsigned i = 0; i < nTables && !found; ++i) {
    const std::uint64_t subtableStart = tellPosition(job.input);
    readU16(job.input);
    const std::uint16_t length = readU16(job.input);
    const std::uint16_t coverage = readU16(job.input);
    if ((coverage >> 8) == 0) {
      found = true;
    } else {
      seekTo(job.input, subtableStart + length);
    }
  }
  if (!found) return 0;

  const std::uint16_t nPairs = readU16(job.input);
  infoComment(job, 2, "searchRange: %u", readU16(job.input));
  infoComment(job, 2, "entrySelector: %u", readU16(job.input));
  infoComment(job, 2, "rangeShift: %u", readU16(job.input));
  const std::uint64_t pairsStart = tellPosition(job.input);
  infoComment(job, 2, "Format: %u", 0u);
  infoComment(job, 2, "nPairs: %u", nPairs);
  std::fputs("(LIGTABLE\n", job.output);

  if (kernMode == kStreamedKerning) {
    writeStreamed(job, pairsStart, nPairs);
    return 0;
  }
  return writeSorted(job, pairsStart, nPairs);
}

}  // namespace orvale
