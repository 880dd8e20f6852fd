// What a TFM file holds at most, as pltotf (TeX Live's build) takes it: the PL writers keep
// their LIGTABLE within it, and the TFM compiler refuses what goes beyond.
#pragma once

namespace orvale {

// Four-byte words in all: a TFM file's length must fit in 15 bits.
constexpr int kTfmWordMax = 32767;
// Distinct kern amounts.
constexpr int kTfmKernMax = 5000;

}  // namespace orvale
