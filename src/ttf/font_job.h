// The conversion record of a run, table tags, and the table list with its dispatch.
#pragma once

#include <cstdint>
#include <cstdio>

#include "ttf/font_input.h"

namespace orvale {

// A TrueType table tag: four ASCII bytes, the first one most significant; 0 means "no table".
using Tag = std::uint32_t;

constexpr Tag makeTag(const char (&text)[5]) {
  return (Tag{static_cast<unsigned char>(text[0])} << 24) |
         (Tag{static_cast<unsigned char>(text[1])} << 16) |
         (Tag{static_cast<unsigned char>(text[2])} << 8) | Tag{static_cast<unsigned char>(text[3])};
}

// A TrueType 16.16 number: value = integerPart + fraction / 65536.
struct Fixed {
  std::int16_t integerPart;
  std::uint16_t fraction;
};

constexpr int kCodeCount = 256;

// Size of each path buffer: at most 1023 characters and a terminating NUL.
constexpr int kPathBufferSize = 1024;

// One record serves the whole run: settings last for every file, paths and streams are set per
// file, and the font values are rewritten by each file's readers.
struct FontJob {
  const char* inputPath;
  const char* baseName;
  FontInput* input;
  const char* outputPath;
  std::FILE* output;
  std::int16_t infoLevel;
  Tag currentTag;
  double designSize;
  std::int16_t heightAdjust;
  std::int16_t depthAdjust;
  std::int16_t glyphIndex[kCodeCount];
  std::uint16_t advanceWidth[kCodeCount];
  std::int16_t yMax[kCodeCount];
  std::int16_t yMin[kCodeCount];
  std::uint16_t unitsPerEm;
  Fixed italicAngle;
  std::uint16_t macStyle;
  std::uint16_t numberOfHMetrics;
  std::uint32_t glyphOffset[kCodeCount];
  // Whether the loca table gives the code's glyph any data (its entry differs from the next one).
  bool glyphHasData[kCodeCount];
  std::int16_t indexToLocFormat;
  std::uint16_t usWeightClass;
  std::uint16_t usWidthClass;
  std::uint16_t fsSelection;
  // The codes mapped to each glyph, as chains in ascending code order, built by the kerning
  // reader: firstCodeOfGlyph[g] is the smallest code of glyph g and nextCodeOfGlyph[c] the next
  // code with the glyph of c; -1 ends a chain.
  std::int16_t firstCodeOfGlyph[kCodeCount];
  std::int16_t nextCodeOfGlyph[kCodeCount];
};

// Gives every setting of the job its initial value.
void initJobSettings(FontJob& job);

// A table reader finds the input positioned at the table's offset; returns 0, or -1 after its
// own message.
using TableReader = std::int16_t (*)(std::uint32_t tableOffset, FontJob& job);

struct TableEntry {
  Tag tag;
  std::int16_t required;
  TableReader reader;
  std::int16_t found;
  std::uint32_t offset;
};

// The ten known tables, ended by a row whose tag is 0.
extern TableEntry tableList[];

std::int16_t convertFont(FontJob& job);
std::int16_t readTable(Tag tag, FontJob& job);

}  // namespace orvale
