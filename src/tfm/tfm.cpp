#include "tfm/tfm.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "tfm/pl_scanner.h"
#include "tfm/tfm_parts.h"

namespace orvale {

namespace {

void startRecord(TfmRecord& record, PlSource& source) {
  startInput(record, source);
  record.failed = false;
  record.error[0] = '\0';
  record.errorLine = 0;
  std::memset(record.header, 0, sizeof record.header);
  // The header's strings before the text names them: "UNSPECIFIED" for both.
  static const char kUnspecified[] = "UNSPECIFIED";
  for (const int at : {kCodingSchemeAt, kFamilyAt}) {
    record.header[at] = sizeof kUnspecified - 1;
    std::memcpy(record.header + at + 1, kUnspecified, sizeof kUnspecified - 1);
  }
  record.checksumGiven = false;
  record.sevenBitSafeClaimed = false;
  record.sevenBitUnsafe = false;
  record.designSize = 10 * kUnity;

  DimensionLists& lists = record.dimensions;
  lists.value[0] = 0x7FFFFFFF;
  for (int kind = kWidth; kind <= kItalic; ++kind) {
    lists.value[kind] = 0;
    lists.link[kind] = 0;
  }
  lists.used = kItalic;
  std::memset(record.charDimension, 0, sizeof record.charDimension);
  std::memset(record.charTag, 0, sizeof record.charTag);
  std::memset(record.charRemainder, 0, sizeof record.charRemainder);
  record.boundaryLabeled = false;

  record.steps[0] = LigKernStep{0, 0, 0, 0};
  record.stepCount = 0;
  record.minStepCount = 0;
  record.stepEnded = false;
  KernTable& kerns = record.kerns;
  for (int k = 0; k < kerns.count; ++k) kerns.slot[kerns.slotOf[k]] = 0;
  kerns.count = 0;
  record.boundaryChar = 256;
  record.paramCount = 0;

  LigatureLoopCheck& loops = record.loops;
  for (int i = 1; i <= loops.count; ++i) loops.key[loops.filled[i]] = 0;
  loops.count = 0;
  loops.cycleLeft = 0;
  loops.cycleRight = 256;
  record.size = 0;
}

class FileSource final : public PlSource {
 public:
  explicit FileSource(int file) : file_(file) {}
  std::size_t read(char* buffer, std::size_t size) override {
    for (;;) {
      const ssize_t got = ::read(file_, buffer, size);
      if (got >= 0) return static_cast<std::size_t>(got);
      if (errno != EINTR) {
        error_ = errno;
        return 0;
      }
    }
  }
  int error() const { return error_; }

 private:
  int file_;
  int error_ = 0;
};

// A PL file that cannot be read fails the compilation with the system's reason after its path.
int failReading(TfmRecord& record, const char* plPath, int error) {
  std::snprintf(record.error, sizeof record.error, "%s: %s", plPath, std::strerror(error));
  record.failed = true;
  record.errorLine = 0;
  return -1;
}

}  // namespace

std::size_t PlTextSource::read(char* buffer, std::size_t size) {
  const std::size_t count = size < left_ ? size : left_;
  std::memcpy(buffer, text_, count);
  text_ += count;
  left_ -= count;
  return count;
}

// Equal amounts share one index, the index of their first use.
int kernIndex(TfmRecord& record, std::int32_t value) {
  KernTable& kerns = record.kerns;
  auto slot = static_cast<std::uint32_t>(value) * 2654435761u % kKernSlots;
  for (; kerns.slot[slot] != 0; slot = (slot + 1) % kKernSlots) {
    if (kerns.value[kerns.slot[slot] - 1] == value) return kerns.slot[slot] - 1;
  }
  if (kerns.count == kTfmKernMax) {
    failWhole(record,
              "The LIGTABLE has more than %d different kerns, more than a TFM file can hold",
              kTfmKernMax);
    return 0;
  }
  kerns.value[kerns.count] = value;
  kerns.slotOf[kerns.count] = static_cast<std::uint16_t>(slot);
  kerns.slot[slot] = static_cast<std::uint16_t>(++kerns.count);
  return kerns.count - 1;
}

void octalText(int code, char* text) { std::snprintf(text, 8, "'%03o", code); }

int compileTfm(PlSource& source, TfmRecord& record, TfmNotes& notes) {
  startRecord(record, source);
  readPlText(record);
  if (!record.failed) finishProgram(record);
  if (!record.failed) checkPrograms(record, notes);
  if (!record.failed) packDimensions(record, notes);
  if (!record.failed) writeTfmBytes(record, notes);
  return record.failed ? -1 : 0;
}

int compileTfmFile(const char* plPath, TfmRecord& record, TfmNotes& notes) {
  const int file = open(plPath, O_RDONLY | O_CLOEXEC);
  if (file < 0) return failReading(record, plPath, errno);
  FileSource source(file);
  const int result = compileTfm(source, record, notes);
  close(file);
  if (source.error() != 0) return failReading(record, plPath, source.error());
  return result;
}

}  // namespace orvale
