#include "pl/kern.h"

#include <algorithm>

#include "cli/messages.h"
#include "cli/settings.h"
#include "pl/metrics.h"
#include "ttf/big_endian.h"
#include "ttf/readers.h"
#include "ttf/scratch.h"

namespace orvale {

namespace {

constexpr int kKernLinesWanted = 256;

bool isCodeOfGlyph(const FontJob& job, int code, std::uint16_t glyph) {
  return isMapped(job, code) && job.glyphIndex[code] == glyph;
}

bool isGlyphMapped(const FontJob& job, std::uint16_t glyph) {
  for (int code = 0; code < charCount; ++code) {
    if (isCodeOfGlyph(job, code, glyph)) return true;
  }
  return false;
}

double plAmount(const FontJob& job, int value) {
  return value / static_cast<double>(job.unitsPerEm);
}

int magnitude(const KernEntry& entry) { return entry.value < 0 ? -entry.value : entry.value; }

void writeLabel(FontJob& job, int code) {
  std::fputs("  (LABEL ", job.output);
  writeCharCode(code, job.output);
  std::fputs(")\n", job.output);
}

// Label groups are separated by a STOP; a STOP with no group before it is not valid PL.
void startGroup(FontJob& job, int& groups) {
  if (groups > 0) std::fputs("  (STOP)\n", job.output);
  ++groups;
}

void closeLigTable(FontJob& job, int groups) {
  std::fputs(groups > 0 ? "  (STOP) )\n" : "  )\n", job.output);
}

struct KernPair {
  std::uint16_t left;
  std::uint16_t right;
  std::int16_t value;
};

KernPair readPair(std::FILE* input) {
  KernPair pair;
  pair.left = readU16(input);
  pair.right = readU16(input);
  pair.value = readS16(input);
  return pair;
}

// One pass over the pairs for every mapped code, writing that code's kerns as they come.
void writeStreamed(FontJob& job, long pairsStart, std::uint16_t nPairs) {
  int total = 0;
  bool warned = false;
  int groups = 0;
  for (int code = 0; code < charCount; ++code) {
    if (!isMapped(job, code)) continue;
    std::fseek(job.input, pairsStart, SEEK_SET);
    bool labelled = false;
    // Pairs past the end of the file read as all ones and match no code, so the pass ends there.
    for (unsigned i = 0; i < nPairs && !std::feof(job.input); ++i) {
      const KernPair pair = readPair(job.input);
      if (!isCodeOfGlyph(job, code, pair.left)) continue;
      if (!labelled) {
        if (!isGlyphMapped(job, pair.right)) continue;
        startGroup(job, groups);
        writeLabel(job, code);
        labelled = true;
      }
      total += writeKernLines(pair.right, pair.value, job);
      if (total > kKernLinesWanted && !warned) {
        std::fprintf(console, "%s: More than 256 kerning data in Kerning Table.\n", job.inputPath);
        warned = true;
      }
    }
  }
  closeLigTable(job, groups);
}

// Collects the entries into scratchBuffer; returns the count, or -1 when they do not fit.
int collectEntries(FontJob& job, long pairsStart, std::uint16_t nPairs) {
  KernEntry* const entries = scratchBuffer.entries;
  int count = 0;
  std::fseek(job.input, pairsStart, SEEK_SET);
  for (unsigned i = 0; i < nPairs && !std::feof(job.input); ++i) {
    const KernPair pair = readPair(job.input);
    if (!isGlyphMapped(job, pair.left)) continue;
    for (int right = 0; right < charCount; ++right) {
      if (!isCodeOfGlyph(job, right, pair.right) || pair.value == 0) continue;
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
std::int16_t writeSorted(FontJob& job, long pairsStart, std::uint16_t nPairs) {
  const int count = collectEntries(job, pairsStart, nPairs);
  if (count < 0) return -1;
  progressMessage("%d kerning data found.\n", count);
  const int kept = std::min(count, kKernLinesWanted);
  progressMessage("Sorting kerning data by absolute value.\n");

  KernEntry* const entries = scratchBuffer.entries;
  std::sort(entries, entries + count,
            [](const KernEntry& a, const KernEntry& b) { return magnitude(a) > magnitude(b); });
  std::sort(entries, entries + kept,
            [](const KernEntry& a, const KernEntry& b) { return a.leftGlyph < b.leftGlyph; });
  if (kept < count) {
    std::fprintf(console, "%s: The %d kerning data with the absolute value less than\n",
                 job.inputPath, count - kept);
    std::fprintf(console, "%s: or equal to %.7f are ignored.\n", job.inputPath,
                 plAmount(job, magnitude(entries[kept])));
  }

  int groups = 0;
  for (int i = 0; i < kept; ++i) {
    const KernEntry& entry = entries[i];
    if (i == 0 || entry.leftGlyph != entries[i - 1].leftGlyph) {
      startGroup(job, groups);
      for (int code = 0; code < charCount; ++code) {
        if (isCodeOfGlyph(job, code, entry.leftGlyph)) writeLabel(job, code);
      }
    }
    std::fputs("  (KRN ", job.output);
    writeCharCode(entry.rightCode, job.output);
    std::fprintf(job.output, " R %.7f)\n", plAmount(job, entry.value));
  }
  closeLigTable(job, groups);
  return 0;
}

}  // namespace

int writeKernLines(std::uint16_t rightGlyph, std::int16_t value, FontJob& job) {
  int lines = 0;
  for (int code = 0; code < charCount; ++code) {
    if (!isCodeOfGlyph(job, code, rightGlyph)) continue;
    std::fputs("  (KRN ", job.output);
    writeCharCode(code, job.output);
    std::fprintf(job.output, " R %.7f)\n", plAmount(job, value));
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
  readU16(job.input);
  const std::uint16_t nTables = readU16(job.input);
  bool found = false;
  for (unsigned i = 0; i < nTables && !found; ++i) {
    const long subtableStart = std::ftell(job.input);
    readU16(job.input);
    const std::uint16_t length = readU16(job.input);
    const std::uint16_t coverage = readU16(job.input);
    if ((coverage >> 8) == 0) {
      found = true;
    } else {
      std::fseek(job.input, subtableStart + length, SEEK_SET);
    }
  }
  if (!found) return 0;

  const std::uint16_t nPairs = readU16(job.input);
  infoComment(job, 2, "searchRange: %u", readU16(job.input));
  infoComment(job, 2, "entrySelector: %u", readU16(job.input));
  infoComment(job, 2, "rangeShift: %u", readU16(job.input));
  const long pairsStart = std::ftell(job.input);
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
