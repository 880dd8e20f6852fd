#include "pl/lig_table.h"

#include <algorithm>
#include <cstring>

#include "base/console.h"
#include "pl/kern_capacity.h"
#include "pl/pl_writer.h"
#include "pl/tfm_values.h"

namespace orvale {

namespace {

constexpr int kKernLinesWanted = 256;

double plAmount(const FontJob& job, int value) {
  return value / static_cast<double>(job.unitsPerEm);
}

int magnitude(const KernEntry& entry) { return entry.value < 0 ? -entry.value : entry.value; }

void writeLabel(PlWriter& out, int code) { out.text("  (LABEL ").code(code).text(")\n"); }

void writeKern(PlWriter& out, FontJob& job, int rightCode, int value) {
  out.text("  (KRN ").code(rightCode).text(" R ").real(heldValue(job, plAmount(job, value)));
  out.text(")\n");
}

// Label groups are separated by a STOP; a STOP with no group before it is not valid PL.
void startGroup(PlWriter& out, int& groups) {
  if (groups > 0) out.text("  (STOP)\n");
  ++groups;
}

void closeLigTable(PlWriter& out, int groups) { out.text(groups > 0 ? "  (STOP) )\n" : "  )\n"); }

// The streamed mode's KRN lines and their different amounts, to tell whether a TFM file can
// hold them all.
struct KernTally {
  int lines = 0;
  int amounts = 0;
  AmountBits seen = {};
};

// Counts an amount in font units; the amounts beyond what a TFM file holds are one each way.
void tallyAmount(KernTally& tally, std::int16_t value, double amount) {
  if (isBeyondTfm(amount)) value = amount < 0 ? std::int16_t{-32768} : std::int16_t{32767};
  if (markAmount(tally.seen, value)) ++tally.amounts;
}

// Writes a KRN line for every code of the right glyph, counting them in the tally.
void writeKernLines(PlWriter& out, FontJob& job, std::uint16_t rightGlyph, std::int16_t value,
                    KernTally& tally) {
  const CodeRows rows = codesOfGlyph(job, rightGlyph);
  if (rows.first == rows.end) return;
  const double amount = plAmount(job, value);
  if (isBeyondTfm(amount)) job.valuesBeyondTfm += rows.end - rows.first;
  tallyAmount(tally, value, amount);
  tally.lines += rows.end - rows.first;
  // " R <amount>)" and the line end are the same on every line.
  char tail[kRealTextSize + 8];
  std::memcpy(tail, " R ", 3);
  std::size_t length = 3 + realText(tfmHeld(amount), tail + 3);
  tail[length++] = ')';
  tail[length++] = '\n';
  for (int row = rows.first; row < rows.end; ++row) {
    out.text("  (KRN ").code(job.codesByGlyph.code[row]).text(std::string_view(tail, length));
  }
}

// --- sorted mode --------------------------------------------------------------------------------

// Collects one entry per code of each pair's right glyph into the entries, up to their capacity.
class SortedEntries final : public KernPairSink {
 public:
  SortedEntries(const FontJob& job, KernEntry* entries) : job_(job), entries_(entries) {}

  bool take(const KernPair* pairs, int count) override {
    // The job and the entries in locals: the stores into the entries need not reload them.
    const FontJob& job = job_;
    KernEntry* const entries = entries_;
    int stored = count_;
    for (const KernPair* pair = pairs; pair != pairs + count; ++pair) {
      if (pair->value == 0 || !glyphHasCode(job, pair->left)) continue;
      const CodeRows rows = codesOfGlyph(job, pair->right);
      for (int row = rows.first; row < rows.end; ++row) {
        if (stored == kKernEntryMax) {
          count_ = stored;
          overflowed_ = true;
          return false;
        }
        const auto code = static_cast<std::int16_t>(job.codesByGlyph.code[row]);
        entries[stored++] = KernEntry{pair->left, code, pair->value};
      }
    }
    count_ = stored;
    return true;
  }
  int count() const { return count_; }
  bool overflowed() const { return overflowed_; }

 private:
  const FontJob& job_;
  KernEntry* entries_;
  int count_ = 0;
  bool overflowed_ = false;
};

// The 256 strongest entries, grouped by left glyph in ascending glyph order.
std::int16_t writeSorted(FontJob& job, KernPairSource& source, KernEntry* entries) {
  SortedEntries collected(job, entries);
  source.readPairs(collected);
  const Settings& settings = *job.settings;
  if (collected.overflowed()) {
    reportFault(job, "Sorry. Too many kerning data.\n");
    std::fputs("Try `-kr' flag.\n", settings.console);
    return -1;
  }
  const int count = collected.count();
  progressMessage(settings, "%d kerning data found.\n", count);
  const int kept = std::min(count, kKernLinesWanted);
  progressMessage(settings, "Sorting kerning data by absolute value.\n");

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
    reportFault(job, "The %d kerning data with the absolute value less than\n", count - kept);
    reportFault(job, "or equal to %.7f are ignored.\n", plAmount(job, magnitude(entries[kept])));
  }

  PlWriter out(job.output);
  int groups = 0;
  for (int i = 0; i < kept; ++i) {
    const KernEntry& entry = entries[i];
    if (i == 0 || entry.leftGlyph != entries[i - 1].leftGlyph) {
      startGroup(out, groups);
      const CodeRows rows = codesOfGlyph(job, entry.leftGlyph);
      for (int row = rows.first; row < rows.end; ++row) {
        writeLabel(out, job.codesByGlyph.code[row]);
      }
    }
    writeKern(out, job, entry.rightCode, entry.value);
  }
  closeLigTable(out, groups);
  return 0;
}

// --- streamed mode ------------------------------------------------------------------------------

class StreamedCollector final : public KernPairSink {
 public:
  StreamedCollector(const FontJob& job, StreamedPairs& streamed) : job_(job), streamed_(streamed) {
    streamed_.count = 0;
  }
  bool take(const KernPair* pairs, int count) override {
    for (const KernPair* pair = pairs; pair != pairs + count; ++pair) {
      if (streamed_.count == kStreamedPairMax) return false;
      if (!glyphHasCode(job_, pair->left) || !glyphHasCode(job_, pair->right)) continue;
      streamed_.inTableOrder[streamed_.count++] = *pair;
    }
    return true;
  }

 private:
  const FontJob& job_;
  StreamedPairs& streamed_;
};

// A stable counting sort of the collected pairs by the first row of their left glyph.
void bucketByLeftGlyph(const FontJob& job, StreamedPairs& streamed) {
  int* const start = streamed.bucketStart;
  std::fill(start, start + kCodeCount + 1, 0);
  for (int i = 0; i < streamed.count; ++i) {
    ++start[codesOfGlyph(job, streamed.inTableOrder[i].left).first + 1];
  }
  for (int row = 0; row < kCodeCount; ++row) start[row + 1] += start[row];
  int next[kCodeCount];
  std::copy(start, start + kCodeCount, next);
  for (int i = 0; i < streamed.count; ++i) {
    const KernPair& pair = streamed.inTableOrder[i];
    streamed.byLeftGlyph[next[codesOfGlyph(job, pair.left).first]++] = pair;
  }
}

// For every mapped code in ascending order, the pairs of its glyph in table order.
void writeStreamed(FontJob& job, KernPairSource& source, StreamedPairs& streamed) {
  StreamedCollector collector(job, streamed);
  source.readPairs(collector);
  bucketByLeftGlyph(job, streamed);

  PlWriter out(job.output);
  KernTally tally;
  bool warned = false;
  int groups = 0;
  const int charCount = job.settings->charCount;
  for (int code = 0; code < charCount; ++code) {
    if (!isMapped(job, code)) continue;
    const int bucket = codesOfGlyph(job, job.glyphIndex[code]).first;
    const int end = streamed.bucketStart[bucket + 1];
    for (int i = streamed.bucketStart[bucket]; i < end; ++i) {
      if (i == streamed.bucketStart[bucket]) {
        startGroup(out, groups);
        writeLabel(out, code);
      }
      const KernPair& pair = streamed.byLeftGlyph[i];
      writeKernLines(out, job, pair.right, pair.value, tally);
      if (tally.lines > kKernLinesWanted && !warned) {
        reportFault(job, "More than 256 kerning data in Kerning Table.\n");
        warned = true;
      }
    }
  }
  closeLigTable(out, groups);
  // Every pair is written, as the streamed mode promises; say so when a TFM file may not hold
  // them.
  if (kTfmOtherWords + tally.lines + tally.amounts > kTfmWordMax || tally.amounts > kTfmKernMax) {
    reportFault(job,
                "%d kerning data with %d different values are more than a TFM file is sure to "
                "hold: pltotf may refuse the PL file (without `-kr' the strongest are kept).\n",
                tally.lines, tally.amounts);
  }
}

}  // namespace

std::int16_t writeLigTable(FontJob& job, KernPairSource& source, ScratchBuffer& scratch,
                           StreamedPairs& streamed) {
  std::fputs("(LIGTABLE\n", job.output);
  if (job.settings->kernMode == kStreamedKerning) {
    writeStreamed(job, source, streamed);
    return 0;
  }
  return writeSorted(job, source, scratch.entries);
}

}  // namespace orvale
