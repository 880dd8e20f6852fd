#include "base/big_endian.h"
#include "base/settings.h"
#include "ttf/readers.h"

namespace orvale {

// glyf table: each glyph's data begin with a 10-byte header
//   0  int16  numberOfContours (ignored)
//   2  int16  xMin (ignored)
//   4  int16  yMin
//   6  int16  xMax (ignored)
//   8  int16  yMax
// A glyph without data has no extent: its yMin and yMax are 0.
std::int16_t readGlyfTable(std::uint32_t tableOffset, FontJob& job) {
  for (int code = 0; code < charCount; ++code) {
    if (!isMapped(job, code)) continue;
    if (!job.glyphHasData[code]) {
      job.yMin[code] = 0;
      job.yMax[code] = 0;
      continue;
    }
    seekTo(job.input, tableOffset + job.glyphOffset[code]);
    readU16(job.input);
    readU16(job.input);
    job.yMin[code] = readS16(job.input);
    readU16(job.input);
    job.yMax[code] = readS16(job.input);
  }
  return 0;
}

}  // namespace orvale
