#include "pl/pl_writer.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "pl/pl_text.h"

namespace orvale {

namespace {

__extension__ typedef unsigned __int128 Wide;

constexpr std::uint64_t kScale = 10'000'000;  // seven decimals

// Below this size value * 10^7 fits in 64 bits; larger values, and infinities, go to std::to_chars.
constexpr double kExactLimit = 9.0e8;

}  // namespace

// Exactly as printf: the double is m * 2^e with an integer m, so value * 10^7 = m * 10^7 * 2^e,
// an integer shifted right by -e bits, rounded to nearest with ties to even.
std::size_t realText(double value, char* text) {
  if (!(std::fabs(value) < kExactLimit)) {
    const std::to_chars_result result =
        std::to_chars(text, text + kRealTextSize - 1, value, std::chars_format::fixed, 7);
    *result.ptr = '\0';
    return static_cast<std::size_t>(result.ptr - text);
  }
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const int biasedExponent = static_cast<int>((bits >> 52) & 0x7FF);
  std::uint64_t m = bits & ((std::uint64_t{1} << 52) - 1);
  int exponent = -1074;  // subnormal numbers
  if (biasedExponent != 0) {
    m |= std::uint64_t{1} << 52;
    exponent = biasedExponent - 1075;
  }
  const Wide product = Wide{m} * kScale;
  std::uint64_t scaled = 0;
  if (exponent >= 0) {
    scaled = static_cast<std::uint64_t>(product << exponent);
  } else if (exponent > -128) {
    const int shift = -exponent;
    const Wide quotient = product >> shift;
    const Wide remainder = product - (quotient << shift);
    const Wide half = Wide{1} << (shift - 1);
    scaled = static_cast<std::uint64_t>(quotient);
    if (remainder > half || (remainder == half && (scaled & 1u) != 0)) ++scaled;
  }

  char* end = text;
  if ((bits >> 63) != 0) *end++ = '-';
  std::uint64_t whole = scaled / kScale;
  char digits[20];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + whole % 10);
    whole /= 10;
  } while (whole != 0);
  while (count > 0) *end++ = digits[--count];
  *end++ = '.';
  // The seven decimals, two at a time from the right.
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  auto fraction = static_cast<std::uint32_t>(scaled % kScale);
  for (int i = 5; i > 0; i -= 2) {
    std::memcpy(end + i, kPairs + 2 * (fraction % 100), 2);
    fraction /= 100;
  }
  end[0] = static_cast<char>('0' + fraction);
  end += 7;
  *end = '\0';
  return static_cast<std::size_t>(end - text);
}

PlWriter& PlWriter::longText(std::string_view piece) {
  if (piece.size() > kCapacity - length_) flush();
  if (piece.size() > kCapacity) {
    std::fwrite(piece.data(), 1, piece.size(), stream_);
    return *this;
  }
  std::memcpy(buffer_ + length_, piece.data(), piece.size());
  length_ += piece.size();
  return *this;
}

PlWriter& PlWriter::real(double value) {
  char number[kRealTextSize];
  const std::size_t length = realText(value, number);
  return text(std::string_view(number, length));
}

void PlWriter::flush() {
  if (length_ > 0) std::fwrite(buffer_, 1, length_, stream_);
  length_ = 0;
}

}  // namespace orvale
