#include "base/big_endian.h"

namespace orvale {

std::uint16_t readU16Slowly(FontInput* stream) {
  const int high = readByte(stream);
  const int low = readByte(stream);
  if (high < 0 || low < 0) return 0xFFFF;
  return static_cast<std::uint16_t>((high << 8) | low);
}

std::uint32_t readU32(FontInput* stream) {
  const std::uint32_t high = readU16(stream);
  const std::uint32_t low = readU16(stream);
  return (high << 16) | low;
}

Fixed readFixed(FontInput* stream) {
  Fixed value;
  value.integerPart = readS16(stream);
  value.fraction = readU16(stream);
  return value;
}

}  // namespace orvale
