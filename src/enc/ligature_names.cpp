#include "enc/ligature_names.h"

#include <cstring>

#include "base/encoding.h"
#include "enc/glyph_names.h"

namespace orvale {

namespace {

// Unicode's compatibility decompositions of two or more characters in the Latin blocks and the
// Alphabetic Presentation Forms (UnicodeData.txt, the <compat> mappings).
struct Decomposition {
  std::uint32_t character;
  std::uint32_t parts[3];  // 0 after the last
};
constexpr Decomposition kDecompositions[] = {
    {0x0132, {0x0049, 0x004A, 0}},      {0x0133, {0x0069, 0x006A, 0}},
    {0x013F, {0x004C, 0x00B7, 0}},      {0x0140, {0x006C, 0x00B7, 0}},
    {0x0149, {0x02BC, 0x006E, 0}},      {0x01C4, {0x0044, 0x017D, 0}},
    {0x01C5, {0x0044, 0x017E, 0}},      {0x01C6, {0x0064, 0x017E, 0}},
    {0x01C7, {0x004C, 0x004A, 0}},      {0x01C8, {0x004C, 0x006A, 0}},
    {0x01C9, {0x006C, 0x006A, 0}},      {0x01CA, {0x004E, 0x004A, 0}},
    {0x01CB, {0x004E, 0x006A, 0}},      {0x01CC, {0x006E, 0x006A, 0}},
    {0x01F1, {0x0044, 0x005A, 0}},      {0x01F2, {0x0044, 0x007A, 0}},
    {0x01F3, {0x0064, 0x007A, 0}},      {0xFB00, {0x0066, 0x0066, 0}},
    {0xFB01, {0x0066, 0x0069, 0}},      {0xFB02, {0x0066, 0x006C, 0}},
    {0xFB03, {0x0066, 0x0066, 0x0069}}, {0xFB04, {0x0066, 0x0066, 0x006C}},
    {0xFB05, {0x017F, 0x0074, 0}},      {0xFB06, {0x0073, 0x0074, 0}},
    {0xFB13, {0x0574, 0x0576, 0}},      {0xFB14, {0x0574, 0x0565, 0}},
    {0xFB15, {0x0574, 0x056B, 0}},      {0xFB16, {0x057E, 0x0576, 0}},
    {0xFB17, {0x0574, 0x056D, 0}},
};

// The one character a name (of length bytes) stands for; false when it stands for none.
bool characterOf(const char* name, std::size_t length, std::uint32_t& character) {
  if (length == 0 || length > static_cast<std::size_t>(kGlyphNameMax)) return false;
  char text[kGlyphNameSize];
  std::memcpy(text, name, length);
  text[length] = '\0';
  std::uint32_t candidates[kUnicodeCandidateMax];
  if (unicodeCandidates(text, candidates) == 0) return false;
  character = candidates[0];
  return true;
}

}  // namespace

int ligatureCharacters(const char* name, std::uint32_t (&characters)[kLigatureCharacterMax]) {
  const std::size_t whole = strnlen(name, kGlyphNameSize);
  const char* const dot = static_cast<const char*>(std::memchr(name, '.', whole));
  const std::size_t length = dot != nullptr ? static_cast<std::size_t>(dot - name) : whole;
  if (std::memchr(name, '_', length) != nullptr) {
    int count = 0;
    std::size_t start = 0;
    for (std::size_t at = 0; at <= length; ++at) {
      if (at < length && name[at] != '_') continue;
      if (count == kLigatureCharacterMax ||
          !characterOf(name + start, at - start, characters[count])) {
        return 0;
      }
      ++count;
      start = at + 1;
    }
    return count >= 2 ? count : 0;
  }
  std::uint32_t character = 0;
  if (!characterOf(name, length, character)) return 0;
  for (const Decomposition& entry : kDecompositions) {
    if (entry.character != character) continue;
    int count = 0;
    while (count < 3 && entry.parts[count] != 0) {
      characters[count] = entry.parts[count];
      ++count;
    }
    return count;
  }
  return 0;
}

}  // namespace orvale
