// Big-endian input from the font file. There is no end-of-file test: a 16-bit read that does not
// find both of its bytes yields 0xFFFF.
#pragma once

#include <cstdint>
#include <cstdio>

#include "ttf/font_job.h"

namespace orvale {

std::uint16_t readU16(std::FILE* stream);
std::uint32_t readU32(std::FILE* stream);
Fixed readFixed(std::FILE* stream);

// A 16-bit field taken as signed, as TrueType's FWORD and int16 fields are.
inline std::int16_t readS16(std::FILE* stream) {
  return static_cast<std::int16_t>(readU16(stream));
}

// Moves the input to an absolute offset from the start of the file.
void seekTo(std::FILE* stream, std::uint32_t offset);

}  // namespace orvale
