// The run's global settings, set only by the command line.
#pragma once

#include <cstdint>
#include <cstdio>

namespace orvale {

extern std::int16_t charCount;  // 256, or 128 with -7
extern std::int16_t quiet;      // 1 with -q: no progress messages
extern std::int16_t kernMode;   // 1: sorted (-kc, default), 0: streamed (-kr)
extern std::int16_t mapLines;   // 1 with -m: a companion encoding and a map line for each font
extern const char* const programName;

constexpr std::int16_t kSortedKerning = 1;
constexpr std::int16_t kStreamedKerning = 0;

struct Encoding;
// The encoding file of the encoding road (-e), read once per run; nullptr in the byte road.
extern const Encoding* runEncoding;

// Where console text goes: standard error, unless a test or benchmark points it elsewhere.
extern std::FILE* console;

}  // namespace orvale
