// The PL header, the font parameters and the character entries.
#pragma once

#include "base/font_job.h"

namespace orvale {

void writePlMetrics(FontJob& job);

// The face code letters; exposed for tests.
char weightLetter(unsigned usWeightClass);
char widthLetter(unsigned usWidthClass);

}  // namespace orvale
