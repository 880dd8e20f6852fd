#include "base/font_job.h"

#include "base/settings.h"

namespace orvale {

void initJobSettings(FontJob& job) {
  job.infoLevel = 0;
  job.designSize = 10.0;
  job.heightAdjust = 0;
  job.depthAdjust = 0;
}

void indexCodesByGlyph(FontJob& job) {
  CodesByGlyph& rows = job.codesByGlyph;
  rows.count = 0;
  // Codes come in ascending order; each goes after the rows of smaller or equal glyphs.
  for (int code = 0; code < charCount && code < kCodeCount; ++code) {
    if (!isMapped(job, code)) continue;
    const std::uint16_t glyph = job.glyphIndex[code];
    int at = rows.count;
    while (at > 0 && rows.glyph[at - 1] > glyph) {
      rows.glyph[at] = rows.glyph[at - 1];
      rows.code[at] = rows.code[at - 1];
      --at;
    }
    rows.glyph[at] = glyph;
    rows.code[at] = static_cast<std::uint8_t>(code);
    ++rows.count;
  }
}

}  // namespace orvale
