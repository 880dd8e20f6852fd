#include "ttf/encoded_font.h"

#include "base/settings.h"
#include "pl/encoded_lig_table.h"
#include "ttf/convert.h"
#include "ttf/kern.h"

namespace orvale {

std::int16_t finishEncodedFont(FontJob& job) {
  job.kernSubtableFound = false;
  if (readTable(makeTag("kern"), job) < 0) return -1;
  job.currentTag = 0;
  KernSubtablePairs kernTable(job.input, job.kernPairsStart, job.kernPairCount);
  KernPairSource* kerns = job.kernSubtableFound ? &kernTable : nullptr;
  writeEncodedLigTable(job, *runEncoding, kerns, nullptr, 0);
  return 0;
}

}  // namespace orvale
