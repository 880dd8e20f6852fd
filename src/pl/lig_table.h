// The LIGTABLE of the byte road: the kerning pairs of a source, in the sorted mode (the 256
// strongest entries, grouped by left glyph) or in the streamed mode (every pair, by code).
#pragma once

#include <cstdint>

#include "base/font_job.h"
#include "pl/kern_pairs.h"

namespace orvale {

// Writes "(LIGTABLE" and the kerning of the source in the run's kernMode, closing the file's
// last list. The codes of each glyph come from job.codesByGlyph. Returns 0, or -1 after the
// message when the sorted mode has more entries than it can hold.
std::int16_t writeLigTable(FontJob& job, KernPairSource& source);

}  // namespace orvale
