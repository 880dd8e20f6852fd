// The values a TFM file holds: every dimension in units of the design size lies strictly
// between -16 and 16. A value beyond is written as the nearest one it holds, and counted, so
// that the font gets one warning and pltotf never refuses the PL file.
#pragma once

#include <cmath>

#include "base/font_job.h"
#include "base/tfm_limits.h"

namespace orvale {

// The words of a TFM file besides its lig/kern steps and kern amounts, counted high: the
// lengths (6), the header (18), 256 characters, 256 widths, 16 heights, 16 depths, 64 italic
// corrections, 7 parameters, an indirection step for each of 257 labels, and 2 boundary steps.
constexpr int kTfmOtherWords = 6 + 18 + 256 + 256 + 16 + 16 + 64 + 7 + 257 + 2;

// The largest magnitude written: as "%.7f" gives it, 15.9999990.
constexpr double kTfmValueMax = 15.999999;

inline bool isBeyondTfm(double value) { return !(std::fabs(value) <= kTfmValueMax); }

// The value, or the bound with its sign when it lies beyond.
inline double tfmHeld(double value) {
  return isBeyondTfm(value) ? std::copysign(kTfmValueMax, value) : value;
}

// tfmHeld, counting a value beyond in the job.
inline double heldValue(FontJob& job, double value) {
  if (isBeyondTfm(value)) ++job.valuesBeyondTfm;
  return tfmHeld(value);
}

}  // namespace orvale
