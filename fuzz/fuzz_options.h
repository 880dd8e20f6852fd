// The option header that starts every fuzz input: the settings of one run of the program, as its
// command line would give them. The font follows the header.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fuzzing {

//   0  flags: bit 0 -7, bit 1 -i, bit 2 -kr (else -kc), bit 3 -q, bit 4 -e, bit 5 -m (with -e),
//      bit 6 -fsmcp,c2sc,onum,salt (with -e), bit 7 an instance and a font of a collection
//      (with -e)
//   1  int16   -a value (big-endian)
//   3  int16   -d value
//   5  uint16  -s value, taken as 1000 + value % 31768 (the range 1000 to 32767)
// With -e the header goes on with the encoding file:
//   7  uint16  its length n
//   9  n bytes of its text
// and then, with bit 7, what the conversion is of (kInstanceSize bytes):
//      uint8   the font of a collection
//      uint8   the named instance, or 255 for the location of -x
//      4 bytes an axis tag and int16 its value, the one axis value of -x
// With -m and an instance, the static font of the instance is written too.
constexpr std::size_t kHeaderSize = 7;
constexpr std::size_t kEncodingLengthSize = 2;
constexpr std::size_t kInstanceSize = 8;

constexpr std::uint8_t kSevenBit = 0x01;
constexpr std::uint8_t kInfo = 0x02;
constexpr std::uint8_t kStreamedKern = 0x04;
constexpr std::uint8_t kQuiet = 0x08;
constexpr std::uint8_t kEncoding = 0x10;
constexpr std::uint8_t kMapLines = 0x20;
constexpr std::uint8_t kFeatures = 0x40;
constexpr std::uint8_t kInstance = 0x80;
constexpr std::uint8_t kSettingsLocationByte = 0xFF;

// The features of kFeatures: single substitutions, and alternates (salt).
constexpr char kFeatureTags[][5] = {"smcp", "c2sc", "onum", "salt"};

struct Options {
  std::uint8_t flags = 0;
  std::int16_t heightAdjust = 0;
  std::int16_t depthAdjust = 0;
  std::int16_t designSizeMilli = 10000;  // -s10000 is the default design size of 10 points
};

constexpr int kDesignSizeLow = 1000;
constexpr int kDesignSizeSpan = 32767 - kDesignSizeLow + 1;

// Reads the header from the first bytes; missing bytes count as 0.
inline Options decodeOptions(const std::uint8_t* data, std::size_t size) {
  std::uint8_t header[kHeaderSize] = {};
  for (std::size_t i = 0; i < kHeaderSize && i < size; ++i) header[i] = data[i];
  const auto word = [&](std::size_t at) {
    return static_cast<std::uint16_t>((header[at] << 8) | header[at + 1]);
  };
  Options options;
  options.flags = header[0];
  options.heightAdjust = static_cast<std::int16_t>(word(1));
  options.depthAdjust = static_cast<std::int16_t>(word(3));
  options.designSizeMilli = static_cast<std::int16_t>(kDesignSizeLow + word(5) % kDesignSizeSpan);
  return options;
}

// The header bytes that decode to the options.
inline void encodeOptions(const Options& options, std::uint8_t (&header)[kHeaderSize]) {
  const auto put = [&](std::size_t at, unsigned value) {
    header[at] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
    header[at + 1] = static_cast<std::uint8_t>(value & 0xFF);
  };
  header[0] = options.flags;
  put(1, static_cast<std::uint16_t>(options.heightAdjust));
  put(3, static_cast<std::uint16_t>(options.depthAdjust));
  put(5, static_cast<unsigned>(options.designSizeMilli - kDesignSizeLow));
}

}  // namespace fuzzing
