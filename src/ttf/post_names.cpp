#include "ttf/post_names.h"

#include <cstring>

namespace orvale {

// post table, the parts that name glyphs
//   0  uint32  format: 0x00010000 (the 258 standard names), 0x00020000 (names of its own)
//   4  28 bytes of the header (italicAngle, underline, isFixedPitch, memory fields)
// Format 2.0 goes on:
//  32  uint16  numGlyphs
//  34  uint16  glyphNameIndex[numGlyphs]: below 258 a standard name, else 258 + a string's number
//      then the strings: one length byte and that many bytes each, numbered from 0
int postNameFormat(const TableView& post) {
  std::uint32_t format = 0;
  if (!post.u32(0, format)) return 0;
  if (format == 0x00010000) return 1;
  if (format == 0x00020000) return 2;
  return 0;
}

namespace {

// The strings of a format-2.0 table that wanted names match, in string order.
constexpr int kStringHitMax = 4096;
struct StringHit {
  std::uint16_t string;
  std::int16_t slot;
};

int findHit(const StringHit* hits, int count, std::uint32_t string) {
  int low = 0;
  int high = count;
  while (low < high) {
    const int middle = (low + high) / 2;
    if (hits[middle].string < string) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return low < count && hits[low].string == string ? hits[low].slot : -1;
}

void findByStandardNames(FontJob& job, const Encoding& encoding, WantedNames& wanted) {
  for (std::uint32_t glyph = 0; glyph < kMacGlyphNameCount && glyph < job.glyphCount; ++glyph) {
    const char* name = kMacGlyphNames[glyph];
    const int slot = wantedSlot(wanted, encoding, name, std::strlen(name));
    if (slot >= 0) takeGlyphForName(job, wanted, slot, static_cast<std::uint16_t>(glyph));
  }
}

void findByOwnNames(FontJob& job, const Encoding& encoding, const TableView& post,
                    WantedNames& wanted) {
  std::uint16_t numGlyphs = 0;
  if (!post.u16(32, numGlyphs)) return;
  // The standard names that wanted names match, and the strings that do.
  int standardSlot[kMacGlyphNameCount];
  for (int i = 0; i < kMacGlyphNameCount; ++i) {
    const char* name = kMacGlyphNames[i];
    standardSlot[i] = wantedSlot(wanted, encoding, name, std::strlen(name));
  }
  static StringHit hits[kStringHitMax];
  int hitCount = 0;
  std::uint32_t at = 34 + 2u * numGlyphs;
  for (std::uint32_t string = 0; string < 65536 - kMacGlyphNameCount && hitCount < kStringHitMax;
       ++string) {
    std::uint8_t length = 0;
    if (!post.u8(at, length)) break;
    const unsigned char* text = post.span(at + 1, length);
    if (text == nullptr) break;  // a string cut by the end of the table ends them
    const int slot = wantedSlot(wanted, encoding, reinterpret_cast<const char*>(text), length);
    if (slot >= 0)
      hits[hitCount++] =
          StringHit{static_cast<std::uint16_t>(string), static_cast<std::int16_t>(slot)};
    at += 1u + length;
  }
  for (std::uint32_t glyph = 0; glyph < numGlyphs && glyph < job.glyphCount && wanted.open > 0;
       ++glyph) {
    std::uint16_t index = 0;
    if (!post.u16(34 + 2 * glyph, index)) break;
    const int slot =
        index < kMacGlyphNameCount ? standardSlot[index] : findHit(hits, hitCount, index - 258u);
    if (slot >= 0) takeGlyphForName(job, wanted, slot, static_cast<std::uint16_t>(glyph));
  }
}

}  // namespace

void findGlyphsByPostNames(FontJob& job, const Encoding& encoding, const TableView& post,
                           WantedNames& wanted) {
  switch (postNameFormat(post)) {
    case 1: findByStandardNames(job, encoding, wanted); break;
    case 2: findByOwnNames(job, encoding, post, wanted); break;
    default: break;
  }
}

}  // namespace orvale
