// The one 8,192-byte buffer of the run: a name record's text, later the sorted kerning entries.
#pragma once

#include "pl/kern.h"

namespace orvale {

constexpr int kScratchSize = 8192;
constexpr int kNameTextMax = kScratchSize - 1;
constexpr int kKernEntryMax = kScratchSize / static_cast<int>(sizeof(KernEntry));

union ScratchBuffer {
  char text[kScratchSize];
  KernEntry entries[kKernEntryMax];
};
static_assert(sizeof(ScratchBuffer) == kScratchSize);
static_assert(kKernEntryMax == 1365);

extern ScratchBuffer scratchBuffer;

}  // namespace orvale
