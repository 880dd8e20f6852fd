#include "convert/driver_names.h"

#include <cstdio>
#include <cstring>

#include "base/console.h"
#include "enc/glyph_names.h"
#include "enc/wanted_names.h"
#include "outline/cff_table.h"
#include "sfnt/post_names.h"
#include "sfnt/unicode_map.h"

namespace orvale {

namespace {

constexpr int kNameSize = kDriverNameSize;

// 1 to 63 bytes of printable ASCII other than the PostScript delimiters: a name that an
// encoding file and a map line can hold.
bool isPlainName(const char* name, std::size_t length) {
  if (length == 0 || length >= kNameSize) return false;
  for (std::size_t i = 0; i < length; ++i) {
    const char c = name[i];
    if (c <= ' ' || c > '~' || std::strchr("()<>[]{}/%", c) != nullptr) return false;
  }
  return true;
}

// The glyph names of the font, glyph by glyph: post's (formats 1.0 and 2.0) or the CFF
// charset's.
struct FontNames {
  int form;  // 0: none, 1 and 2: post's format, 3: the CFF charset
  TableView post;
  std::uint32_t glyphCount;
};

FontNames fontNames(Workspace& work) {
  const FontJob& job = work.job;
  DriverNameWork& tables = work.driverNames;
  FontNames names{0, tableView(work.directory, job.input, makeTag("post")), 0};
  names.form = postNameFormat(names.post);
  if (names.form == 1) {
    names.glyphCount = job.glyphCount < kMacGlyphNameCount ? job.glyphCount : kMacGlyphNameCount;
  } else if (names.form == 2) {
    std::uint16_t numGlyphs = 0;
    names.post.u16(32, numGlyphs);
    names.glyphCount = numGlyphs < job.glyphCount ? numGlyphs : job.glyphCount;
    tables.stringCount = 0;
    std::uint32_t at = 34 + 2u * numGlyphs;
    std::uint8_t length = 0;
    while (tables.stringCount < 65536 && names.post.u8(at, length) &&
           names.post.holds(at + 1, length)) {
      tables.stringStart[tables.stringCount++] = at;
      at += 1u + length;
    }
  } else if (cffNamesGlyphs(work.cff)) {
    names.form = 3;
    names.glyphCount = job.glyphCount < 65536 ? job.glyphCount : 65536;
    if (!cffSidsOfGlyphs(work.cff, tables.sids, names.glyphCount)) names.form = 0;
  }
  return names;
}

// The name of the glyph into text (kNameSize bytes); false when it has none.
bool nameOf(const Workspace& work, const FontNames& names, std::uint32_t glyph, char* text,
            std::size_t& length) {
  const DriverNameWork& tables = work.driverNames;
  if (glyph >= names.glyphCount) return false;
  if (names.form == 3) return cffNameOfSid(work.cff, tables.sids[glyph], text, kNameSize, length);
  std::uint16_t index = static_cast<std::uint16_t>(glyph);
  if (names.form == 2 && !names.post.u16(34 + 2 * glyph, index)) return false;
  if (index < kMacGlyphNameCount) {
    length = std::strlen(kMacGlyphNames[index]);
    std::memcpy(text, kMacGlyphNames[index], length + 1);
    return true;
  }
  const std::uint32_t string = index - 258u;
  if (names.form != 2 || string >= tables.stringCount) return false;
  std::uint8_t count = 0;
  names.post.u8(tables.stringStart[string], count);
  if (count >= kNameSize) return false;
  length = count;
  text[length] = '\0';
  return names.post.bytes(tables.stringStart[string] + 1, count, text);
}

// The font's own name for the glyph, when it is plain and no glyph before it has it.
bool ownName(const Workspace& work, const FontNames& names, std::uint16_t glyph, char* text) {
  std::size_t length = 0;
  if (!nameOf(work, names, glyph, text, length) || !isPlainName(text, length)) return false;
  const std::uint32_t hash = hashName(text, length);
  for (std::uint32_t earlier = 0; earlier < glyph; ++earlier) {
    if (work.driverNames.nameHash[earlier] != hash) continue;
    char other[kNameSize];
    std::size_t otherLength = 0;
    if (nameOf(work, names, earlier, other, otherLength) && otherLength == length &&
        std::memcmp(other, text, length) == 0) {
      return false;
    }
  }
  return true;
}

// Hashes the names of the glyphs from first up to end.
void hashNames(Workspace& work, const FontNames& names, std::uint32_t first, std::uint32_t end) {
  char text[kNameSize];
  for (std::uint32_t glyph = first; glyph < end && glyph < names.glyphCount; ++glyph) {
    std::size_t length = 0;
    work.driverNames.nameHash[glyph] =
        nameOf(work, names, glyph, text, length) ? hashName(text, length) : 0;
  }
}

// Name ID 6 from the name table: a platform 3 (UTF-16) or platform 1 record, ASCII only.
//   name record: 0 platformID, 2 encodingID, 4 languageID, 6 nameID, 8 length, 10 offset
void findPostScriptName(const Workspace& work, char* postScriptName) {
  postScriptName[0] = '\0';
  const TableView name = tableView(work.directory, work.job.input, makeTag("name"));
  std::uint16_t count = 0;
  std::uint16_t stringOffset = 0;
  if (!name.u16(2, count) || !name.u16(4, stringOffset)) return;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t record = 6 + 12 * i;
    std::uint16_t platformID = 0, nameID = 0, length = 0, offset = 0;
    if (!name.u16(record, platformID) || !name.u16(record + 6, nameID) ||
        !name.u16(record + 8, length) || !name.u16(record + 10, offset)) {
      return;
    }
    if (nameID != 6 || (platformID != 1 && platformID != 3)) continue;
    const std::uint32_t width = platformID == 3 ? 2 : 1;  // UTF-16 or one byte a character
    if (length % width != 0 || length / width >= kNameSize) continue;
    char text[kNameSize];
    std::size_t characters = 0;
    bool ascii = true;
    for (std::uint32_t at = 0; at < length; at += width) {
      std::uint16_t unit = 0;
      std::uint8_t byte = 0;
      const std::uint32_t where = std::uint32_t{stringOffset} + offset + at;
      const bool read = width == 2 ? name.u16(where, unit) : name.u8(where, byte);
      if (width == 1) unit = byte;
      if (!read || unit > 0x7F) ascii = false;
      text[characters++] = static_cast<char>(unit);
    }
    text[characters] = '\0';
    if (ascii && isPlainName(text, characters)) {
      std::memcpy(postScriptName, text, characters + 1);
      return;
    }
  }
}

}  // namespace

void findDriverNames(Workspace& work, const Encoding& encoding, CompanionNames& companion) {
  FontJob& job = work.job;
  findPostScriptName(work, companion.postScriptName);
  companion.wholeFont = job.cffOutlines;
  const FontNames names = fontNames(work);
  // In a font with PostScript outlines whose charset names the glyphs, both drivers find glyphs
  // by those names only: a uniXXXX name would lead them to .notdef.
  const bool charsetNamesOnly = job.cffOutlines && cffNamesGlyphs(work.cff);
  UnicodeMap format4;
  const bool haveFormat4 =
      !charsetNamesOnly &&
      findFormat4Map(tableView(work.directory, job.input, makeTag("cmap")), format4);
  std::uint32_t hashed = 0;  // glyphs whose names are hashed
  int unnamed = 0;
  int numbered = 0;
  for (int code = 0; code < kCodeCount; ++code) {
    char* const name = companion.glyphName[code];
    name[0] = '\0';
    if (code >= job.settings->charCount || !isMapped(job, code)) continue;
    const std::uint16_t glyph = job.glyphIndex[code];
    // The encoding's name leads to the glyph when the code found the first glyph of that name.
    const bool byName = job.codeFoundBy[code] == kFoundByName;
    const char* const encodingName = encoding.glyphName[code];
    if (byName && resolvesToUnicode(encodingName)) {
      std::snprintf(name, kNameSize, "%s", encodingName);
      continue;
    }
    char own[kNameSize];
    bool haveOwn = false;
    if (names.form != 0) {
      if (hashed < glyph) {
        hashNames(work, names, hashed, glyph);
        hashed = glyph;
      }
      haveOwn = ownName(work, names, glyph, own);
    }
    if (haveOwn && resolvesToUnicode(own)) {
      std::snprintf(name, kNameSize, "%s", own);
      continue;
    }
    const std::uint32_t character = job.codeUnicode[code];
    if (job.codeFoundBy[code] == kFoundByUnicode && haveFormat4 && character <= 0xFFFF &&
        glyphOfCharacter(format4, character) == glyph) {
      std::snprintf(name, kNameSize, "uni%04X", static_cast<unsigned>(character));
      continue;
    }
    // A name without Unicode still leads both drivers to the glyph.
    if (byName || haveOwn) {
      std::snprintf(name, kNameSize, "%s", byName ? encodingName : own);
      continue;
    }
    // A glyph the layout tables chose that has no name in the font: pdfTeX still finds it by
    // its number.
    if (job.codeFoundBy[code] == kFoundByLayout) {
      std::snprintf(name, kNameSize, "index%u", static_cast<unsigned>(glyph));
      ++numbered;
      continue;
    }
    ++unnamed;
  }
  if (numbered > 0) {
    reportFault(job,
                "%d glyph%s chosen by OpenType features or ligatures %s no name in the font: the "
                "companion encoding calls %s index<N> (the glyph number), which pdfTeX finds; "
                "dvipdfmx cannot place %s.\n",
                numbered, numbered == 1 ? "" : "s", numbered == 1 ? "has" : "have",
                numbered == 1 ? "it" : "them", numbered == 1 ? "this glyph" : "these glyphs");
  }
  if (unnamed > 0) {
    reportFault(job,
                "%d glyph%s cannot be named for the PDF drivers; the companion encoding has "
                ".notdef for %s.\n",
                unnamed, unnamed == 1 ? "" : "s", unnamed == 1 ? "it" : "them");
  }
}

}  // namespace orvale
