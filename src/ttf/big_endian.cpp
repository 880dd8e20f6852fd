#include "ttf/big_endian.h"

namespace orvale {

std::uint16_t readU16(std::FILE* stream) {
  const int high = std::getc(stream);
  const int low = std::getc(stream);
  if (high == EOF || low == EOF) return 0xFFFF;
  return static_cast<std::uint16_t>((high << 8) | low);
}

std::uint32_t readU32(std::FILE* stream) {
  const std::uint32_t high = readU16(stream);
  const std::uint32_t low = readU16(stream);
  return (high << 16) | low;
}

Fixed readFixed(std::FILE* stream) {
  Fixed value;
  value.integerPart = readS16(stream);
  value.fraction = readU16(stream);
  return value;
}

void seekTo(std::FILE* stream, std::uint32_t offset) {
  std::fseek(stream, static_cast<long>(offset), SEEK_SET);
}

}  // namespace orvale
