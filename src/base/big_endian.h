// Big-endian input from the font file. There is no end-of-file test: a 16-bit read that does not
// find both of its bytes yields 0xFFFF.
#pragma once

#include <cstdint>

#include "base/font_input.h"
#include "base/font_job.h"

namespace orvale {

// Byte by byte, for a read that crosses the end of the buffer or of the file.
std::uint16_t readU16Slowly(FontInput* stream);

// Takes the two bytes straight from the buffer when they are there.
inline std::uint16_t readU16(FontInput* stream) {
  const unsigned char* bytes = takeBuffered(stream, 2);
  if (bytes == nullptr) return readU16Slowly(stream);
  return static_cast<std::uint16_t>((bytes[0] << 8) | bytes[1]);
}

std::uint32_t readU32(FontInput* stream);
Fixed readFixed(FontInput* stream);

// A 16-bit field taken as signed, as TrueType's FWORD and int16 fields are.
inline std::int16_t readS16(FontInput* stream) {
  return static_cast<std::int16_t>(readU16(stream));
}

}  // namespace orvale
