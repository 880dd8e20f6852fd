#include "convert/encoded_codes.h"

#include <cstdio>

#include "base/console.h"
#include "enc/glyph_names.h"
#include "pl/comments.h"
#include "pl/pl_text.h"
#include "sfnt/unicode_map.h"

namespace orvale {

namespace {

// Step 2: the characters a name stands for, tried in order against the Unicode map.
void findGlyphsByUnicode(FontJob& job, const Encoding& encoding, const UnicodeMap& map) {
  // Read through the buffer, the subtable is brought in whole first where it fits, so that the
  // searches by halves in it need no refills.
  map.subtable.span(0, map.subtable.length());
  const int charCount = job.settings->charCount;
  for (int code = 0; code < charCount; ++code) {
    const char* name = encoding.glyphName[code];
    if (name[0] == '\0' || isMapped(job, code)) continue;
    std::uint32_t candidates[kUnicodeCandidateMax];
    const int count = unicodeCandidates(name, candidates);
    for (int i = 0; i < count; ++i) {
      const std::uint16_t glyph = glyphOfCharacter(map, candidates[i]);
      if (glyph == 0 || glyph >= job.glyphCount) continue;
      mapCode(job, code, glyph);
      job.codeFoundBy[code] = kFoundByUnicode;
      job.codeUnicode[code] = candidates[i];
      break;
    }
  }
}

std::int16_t findGlyphsOfCodes(Workspace& work, const Encoding& encoding, const TableView& post,
                               const UnicodeMap& map) {
  FontJob& job = work.job;
  for (int code = 0; code < kCodeCount; ++code) {
    unmapCode(job, code);
    job.codeFoundBy[code] = kNoGlyph;
    job.codeUnicode[code] = 0;
  }
  WantedNames& wanted = work.wanted;
  collectWantedNames(job, encoding, wanted);
  // The font's own names: post's, else, in a font with PostScript outlines, the CFF charset's.
  if (postNameFormat(post) != 0) {
    findGlyphsByPostNames(job, encoding, post, wanted, work.postNames);
  } else {
    findGlyphsByCffNames(job, encoding, work.cff, wanted);
  }
  findGlyphsByUnicode(job, encoding, map);

  const int charCount = job.settings->charCount;
  for (int code = 0; code < charCount; ++code) {
    if (isMapped(job, code)) return 0;
  }
  return reportFault(job, "None of the glyphs of the encoding is in the font.\n");
}

// The word space: the glyph of U+0020 through the Unicode map, else the glyph named space
// (post, else the CFF charset), into job.spaceFound and job.spaceGlyph.
void findSpaceGlyph(Workspace& work, const TableView& post, const UnicodeMap& map) {
  FontJob& job = work.job;
  constexpr std::uint32_t kSpace = 0x20;
  const std::uint16_t mapped = glyphOfCharacter(map, kSpace);
  job.spaceFound = mapped != 0 && mapped < job.glyphCount;
  job.spaceGlyph = mapped;
  if (job.spaceFound) return;
  job.spaceFound = postNameFormat(post) != 0
                       ? postGlyphNamed(job, post, "space", job.spaceGlyph)
                       : cffGlyphNamed(job, work.cff, "space", job.spaceGlyph);
}

}  // namespace

std::int16_t readEncodedCmap(Workspace& work) {
  FontJob& job = work.job;
  const Encoding& encoding = *job.settings->encoding;
  UnicodeMap map;
  if (findUnicodeMap(job, tableView(work.directory, job.input, makeTag("cmap")), map)) {
    infoComment(job, 1, "Unicode map: format %u, platform %u, encoding %u", map.format,
                map.platformID, map.encodingID);
  } else {
    infoComment(job, 1, "Unicode map: none");
  }
  char fileName[kPathBufferSize];
  std::snprintf(fileName, sizeof fileName, "%s", encoding.fileName);
  balanceParentheses(fileName);
  infoComment(job, 1, "Encoding: %s, read from %s", encoding.name, fileName);
  const TableView post = tableView(work.directory, job.input, makeTag("post"));
  findSpaceGlyph(work, post, map);
  return findGlyphsOfCodes(work, encoding, post, map);
}

void reportMissingGlyphs(FontJob& job) {
  const Encoding& encoding = *job.settings->encoding;
  const Tag tag = job.currentTag;
  job.currentTag = makeTag("cmap");
  int missing = 0;
  const int charCount = job.settings->charCount;
  for (int code = 0; code < charCount; ++code) {
    if (isMapped(job, code) || encoding.glyphName[code][0] == '\0') continue;
    ++missing;
    char text[kCharCodeTextSize];
    charCodeText(code, text);
    infoComment(job, 1, "Glyph %s of the encoding (%s) is not in the font",
                encoding.glyphName[code], text);
  }
  if (missing > 0) {
    progressMessage(*job.settings, "%d glyph%s of the encoding %s not in the font.\n", missing,
                    missing == 1 ? "" : "s", missing == 1 ? "is" : "are");
  }
  job.currentTag = tag;
}

}  // namespace orvale
