// The record of one conversion and the plain types it is made of.
#pragma once

#include <cstdint>
#include <cstdio>

#include "base/font_input.h"
#include "base/font_style.h"
#include "base/settings.h"

namespace orvale {

// A TrueType table tag: four ASCII bytes, the first one most significant; 0 means "no table".
using Tag = std::uint32_t;

constexpr Tag makeTag(const char (&text)[5]) {
  return (Tag{static_cast<unsigned char>(text[0])} << 24) |
         (Tag{static_cast<unsigned char>(text[1])} << 16) |
         (Tag{static_cast<unsigned char>(text[2])} << 8) | Tag{static_cast<unsigned char>(text[3])};
}

// The OpenType features of -f: the tags whose substitutions every code's glyph goes through in
// the encoding road, each once, in the order given.
constexpr int kFeatureMax = 16;
struct FeatureList {
  Tag tag[kFeatureMax];
  int count;
};

// A TrueType 16.16 number: value = integerPart + fraction / 65536.
struct Fixed {
  std::int16_t integerPart;
  std::uint16_t fraction;
};

constexpr int kCodeCount = 256;

// Size of each path buffer: at most 1023 characters and a terminating NUL.
constexpr int kPathBufferSize = 1024;

// The codes of the font sorted by glyph (and by code within a glyph), so that the codes of any
// glyph number are found by halves; glyphs below kDirectGlyphs, which hold the codes of nearly
// every Latin font, are also indexed directly. Built once per font, after the character map.
constexpr int kDirectGlyphs = 4096;
struct CodesByGlyph {
  std::uint16_t glyph[kCodeCount];
  std::uint8_t code[kCodeCount];
  int count;
  // The rows [firstRow, endRow) of each glyph below kDirectGlyphs; firstRow is -1 when no code
  // has the glyph.
  std::int16_t firstRow[kDirectGlyphs];
  std::int16_t endRow[kDirectGlyphs];
};

// How a code found its glyph in the encoding road (FontJob::codeFoundBy).
constexpr std::uint8_t kNoGlyph = 0;
constexpr std::uint8_t kFoundByName = 1;
constexpr std::uint8_t kFoundByUnicode = 2;
// The layout tables chose it after that: a substitution of a feature of -f, or the glyph of a
// GSUB ligature that the code's name stands for.
constexpr std::uint8_t kFoundByLayout = 3;

// The record of one conversion: the settings it runs under, the font it reads, the PL stream it
// writes, and the font values that the readers store and the PL writers read. The conversion sets
// the first four; each font's readers rewrite the values.
struct FontJob {
  const Settings* settings;
  const char* inputPath;  // the font as opened: every message of the conversion names it
  FontInput* input;
  std::FILE* output;  // the PL file
  Tag currentTag;     // the table being read, for the comments
  // The glyph of each code, valid where glyphMapped says the code has one.
  std::uint16_t glyphIndex[kCodeCount];
  bool glyphMapped[kCodeCount];
  std::uint16_t advanceWidth[kCodeCount];
  std::int32_t yMax[kCodeCount];  // 16-bit values from glyf; CFF bounds may be larger
  std::int32_t yMin[kCodeCount];
  std::int32_t xMax[kCodeCount];  // how far right the glyph reaches, for its italic correction
  std::uint16_t unitsPerEm;
  Fixed italicAngle;
  std::uint16_t macStyle;
  std::uint16_t numberOfHMetrics;
  std::uint32_t glyphOffset[kCodeCount];
  // Whether the loca table gives the code's glyph any data (its entry differs from the next one).
  bool glyphHasData[kCodeCount];
  std::int16_t indexToLocFormat;
  std::uint16_t os2Version;
  std::uint16_t usWeightClass;
  std::uint16_t usWidthClass;
  std::uint16_t fsSelection;
  std::uint32_t isFixedPitch;  // post: nonzero for a monospaced font
  // The encoding road's word space: the advance of the glyph of U+0020 (else of the glyph named
  // space), when spaceFound says the font has one.
  bool spaceFound;
  std::uint16_t spaceGlyph;
  std::uint16_t spaceAdvance;
  // The outlines are PostScript ones (sfnt OTTO, a CFF table), which pdfTeX embeds whole only.
  bool cffOutlines;
  CodesByGlyph codesByGlyph;
  // The number of glyphs (maxp's numGlyphs; 65536 when the font has no maxp table).
  std::uint32_t glyphCount;
  // The encoding road: how each code found its glyph (by name, through the Unicode map, or
  // not at all), and the character it was found through.
  std::uint8_t codeFoundBy[kCodeCount];
  std::uint32_t codeUnicode[kCodeCount];
  // The features of the conversion's request (nullptr: none); bit i of featuresFound: the font
  // has features->tag[i] (GSUB lookups for the script), whose substitutions the codes' glyphs
  // went through.
  const FeatureList* features;
  std::uint32_t featuresFound;
  // The values written beyond what a TFM file holds, each as the nearest value it holds.
  int valuesBeyondTfm;
  // The typographic family's name (name ID 16, else 1) as in FontStyle, and whether post's
  // italic angle is nonzero: with the classes above, the font's style for the LaTeX files.
  char familyName[kStyleFamilySize];
  bool slanted;
};

// Whether a code has a glyph.
inline bool isMapped(const FontJob& job, int code) { return job.glyphMapped[code]; }
inline void mapCode(FontJob& job, int code, std::uint16_t glyph) {
  job.glyphIndex[code] = glyph;
  job.glyphMapped[code] = true;
}
inline void unmapCode(FontJob& job, int code) {
  job.glyphIndex[code] = 0;
  job.glyphMapped[code] = false;
}

// Sorts the mapped codes below the settings' charCount by glyph into job.codesByGlyph.
void indexCodesByGlyph(FontJob& job);

// The rows of job.codesByGlyph that hold the glyph: [first, end), empty when no code has it.
struct CodeRows {
  int first;
  int end;
};
CodeRows codesOfGlyphByHalves(const FontJob& job, std::uint16_t glyph);
inline CodeRows codesOfGlyph(const FontJob& job, std::uint16_t glyph) {
  const CodesByGlyph& rows = job.codesByGlyph;
  if (glyph >= kDirectGlyphs) return codesOfGlyphByHalves(job, glyph);
  const int first = rows.firstRow[glyph];
  if (first < 0) return CodeRows{0, 0};
  return CodeRows{first, rows.endRow[glyph]};
}
inline bool glyphHasCode(const FontJob& job, std::uint16_t glyph) {
  if (glyph < kDirectGlyphs) return job.codesByGlyph.firstRow[glyph] >= 0;
  const CodeRows rows = codesOfGlyphByHalves(job, glyph);
  return rows.first < rows.end;
}

}  // namespace orvale
