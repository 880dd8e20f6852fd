// The fonts an existing .fd file declares, so that a run with -l adds its fonts to those of the
// runs before it (the small capitals of one run beside the upright fonts of another).
#pragma once

#include <cstdio>

#include "latex/family_plan.h"

namespace orvale {

constexpr int kFdTfmNameSize = 256;

struct FdFont {
  char series[kSeriesNameSize];
  char shape[kShapeNameSize];
  char tfmName[kFdTfmNameSize];
};

// The fonts that the lines "\DeclareFontShape{<encoding>}{<family>}{series}{shape}{<-> tfm}{}"
// of the text declare, in their order (not the substitutions, "<-> ssub * ..." and
// "<-> sub * ..."; not the lines of other encodings or families, nor those too long for the
// fields); returns how many, at most max.
int readFdFonts(std::FILE* in, const char* encoding, const char* family, FdFont* fonts, int max);

}  // namespace orvale
