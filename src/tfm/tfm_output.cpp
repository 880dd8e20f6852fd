// The TFM file's bytes, in its order: the twelve sizes, the header, the character info, the
// widths, heights, depths and italic corrections, the ligature/kern program, the kerns and the
// parameters.
#include <cstdio>
#include <cstdlib>

#include "tfm/pl_scanner.h"
#include "tfm/tfm_parts.h"

namespace orvale {

namespace {

// A dimension of a TFM file is less than 16 design sizes in magnitude.
constexpr std::int32_t kDimensionLimit = 16 * kUnity;

class TfmBytes {
 public:
  TfmBytes(TfmRecord& record, TfmNotes& notes) : record_(record), notes_(notes) {}
  void byte(int value) { record_.bytes[record_.size++] = static_cast<std::uint8_t>(value); }
  void twoBytes(int value) {
    byte(value / 256);
    byte(value % 256);
  }
  void step(const LigKernStep& step) {
    byte(step.skip);
    byte(step.next);
    byte(step.op);
    byte(step.remainder);
  }
  // A dimension in design sizes; one that a TFM file cannot hold is written as zero, with
  // pltotf's note.
  void scaled(std::int32_t x) {
    if (std::llabs(std::int64_t{x}) >= kDimensionLimit) {
      char text[96];
      std::snprintf(text, sizeof text, "The relative dimension %.3f is too large.",
                    x / static_cast<double>(kUnity));
      notes_.note(text);
      notes_.note("  (Must be less than 16*designsize)");
      x = 0;
    }
    if (x < 0) {
      byte(255);
      x += 1 << 24;
      if (x <= 0) x = 1;
    } else {
      byte(0);
      if (x >= 1 << 24) x = (1 << 24) - 1;
    }
    byte(x / 65536);
    byte(x % 65536 / 256);
    byte(x % 256);
  }

 private:
  TfmRecord& record_;
  TfmNotes& notes_;
};

// The check sum METAFONT would give the widths, when the text names none.
void putCheckSum(TfmRecord& record, int bc, int ec) {
  std::int64_t sum[4] = {bc, ec, bc, ec};
  const int moduli[4] = {255, 253, 251, 247};
  for (int c = bc; c <= ec; ++c) {
    const int node = record.charDimension[kWidth][c];
    if (node == 0) continue;
    const std::int64_t width = record.dimensions.value[node] + std::int64_t{c + 4} * (1 << 22);
    for (int i = 0; i < 4; ++i) sum[i] = (sum[i] + sum[i] + width) % moduli[i];
  }
  for (int i = 0; i < 4; ++i) record.header[kCheckSumAt + i] = static_cast<std::uint8_t>(sum[i]);
}

// The characters with a program, sorted by where it starts (equal starts in code order).
void sortLabels(TfmRecord& record, int bc, int ec) {
  record.labelCount = 0;
  record.labels[0].start = -1;
  for (int c = bc; c <= ec; ++c) {
    if (record.charTag[c] != kLigTag) continue;
    int hole = record.labelCount + 1;
    while (record.labels[hole - 1].start > record.charRemainder[c]) {
      record.labels[hole] = record.labels[hole - 1];
      --hole;
    }
    record.labels[hole] = LabelEntry{record.charRemainder[c], static_cast<std::uint8_t>(c)};
    ++record.labelCount;
  }
}

// A character's byte can point only at the first 256 steps; the characters whose programs start
// later point instead at one of a few steps put first that lead on to the start. Returns the
// number of those steps; the characters' starts are moved past them.
int redirectLabels(TfmRecord& record, bool& boundaryStep) {
  LabelEntry* const labels = record.labels;
  boundaryStep = record.boundaryChar < 256;
  int offset = boundaryStep ? 1 : 0;
  int sortPtr = record.labelCount;
  if (labels[sortPtr].start + offset > 255) {
    offset = 0;
    boundaryStep = false;  // the first of the redirections can name the boundary character
    do {
      record.charRemainder[labels[sortPtr].code] = offset;
      while (labels[sortPtr - 1].start == labels[sortPtr].start) {
        --sortPtr;
        record.charRemainder[labels[sortPtr].code] = offset;
      }
      ++offset;
      --sortPtr;
    } while (offset + labels[sortPtr].start >= 256);
  }
  if (offset > 0) {
    for (; sortPtr > 0; --sortPtr) record.charRemainder[labels[sortPtr].code] += offset;
  }
  return offset;
}

void putProgram(TfmRecord& record, TfmBytes& out, int offset, bool boundaryStep) {
  if (boundaryStep) {
    out.step(LigKernStep{255, static_cast<std::uint8_t>(record.boundaryChar), 0, 0});
  } else {
    int labelPtr = record.labelCount;
    for (int i = 1; i <= offset; ++i) {
      const std::int32_t start = record.labels[labelPtr].start;
      if (record.boundaryChar < 256) {
        out.byte(255);
        out.byte(record.boundaryChar);
      } else {
        out.byte(254);
        out.byte(0);
      }
      out.twoBytes(start + offset);
      do {
        --labelPtr;
      } while (record.labels[labelPtr].start >= start);
    }
  }
  for (int p = 0; p < record.stepCount; ++p) out.step(record.steps[p]);
}

// The slant is no dimension: its four bytes are the fix_word's own.
void putSlant(TfmBytes& out, std::int32_t slant) {
  if (slant < 0) {
    slant += 1 << 30;
    out.byte(slant / (1 << 24) + 256 - 64);
  } else {
    out.byte(slant / (1 << 24));
  }
  out.byte(slant / 65536 % 256);
  out.byte(slant / 256 % 256);
  out.byte(slant % 256);
}

}  // namespace

void writeTfmBytes(TfmRecord& record, TfmNotes& notes) {
  int bc = 0;
  while (record.charDimension[kWidth][bc] == 0 && bc < 255) ++bc;
  int ec = 255;
  while (record.charDimension[kWidth][ec] == 0 && ec > 0) --ec;
  if (bc > ec) bc = 1;
  DimensionLists& lists = record.dimensions;
  int counts[5] = {0, 0, 0, 0, 0};
  for (int kind = kWidth; kind <= kItalic; ++kind) counts[kind] = lists.value[kind] + 1;

  sortLabels(record, bc, ec);
  bool boundaryStep = false;
  const int offset = redirectLabels(record, boundaryStep);
  if (record.boundaryLabeled) {
    const int start = record.charRemainder[256] + offset;
    record.steps[record.stepCount - 1].op = static_cast<std::uint8_t>(start / 256);
    record.steps[record.stepCount - 1].remainder = static_cast<std::uint8_t>(start % 256);
  }
  const int headerWords = kTfmHeaderSize / 4;
  const int words = 6 + headerWords + (ec - bc + 1) + counts[kWidth] + counts[kHeight] +
                    counts[kDepth] + counts[kItalic] + record.stepCount + offset +
                    record.kerns.count + record.paramCount;
  if (words > kTfmWordMax) {
    return failWhole(record, "The TFM file would be %d words long, more than the %d it can hold",
                     words, kTfmWordMax);
  }

  TfmBytes out(record, notes);
  record.size = 0;
  const int sizes[12] = {words,
                         headerWords,
                         bc,
                         ec,
                         counts[kWidth],
                         counts[kHeight],
                         counts[kDepth],
                         counts[kItalic],
                         record.stepCount + offset,
                         record.kerns.count,
                         0,
                         record.paramCount};
  for (const int size : sizes) out.twoBytes(size);

  if (!record.checksumGiven) putCheckSum(record, bc, ec);
  putHeaderWord(record, kDesignSizeAt, static_cast<std::uint32_t>(record.designSize));
  if (!record.sevenBitUnsafe) record.header[kSevenBitFlagAt] = 128;
  for (const std::uint8_t byte : record.header) out.byte(byte);

  lists.index[0] = 0;
  for (int c = bc; c <= ec; ++c) {
    out.byte(lists.index[record.charDimension[kWidth][c]]);
    out.byte(lists.index[record.charDimension[kHeight][c]] * 16 +
             lists.index[record.charDimension[kDepth][c]]);
    out.byte(lists.index[record.charDimension[kItalic][c]] * 4 + record.charTag[c]);
    out.byte(record.charRemainder[c]);
  }
  for (int kind = kWidth; kind <= kItalic; ++kind) {
    out.scaled(0);
    for (int p = lists.link[kind]; p != 0; p = lists.link[p]) out.scaled(lists.value[p]);
  }
  putProgram(record, out, offset, boundaryStep);
  for (int k = 0; k < record.kerns.count; ++k) out.scaled(record.kerns.value[k]);
  for (int i = 1; i <= record.paramCount; ++i) {
    if (i == 1) {
      putSlant(out, record.param[1]);
    } else {
      out.scaled(record.param[i]);
    }
  }
}

}  // namespace orvale
