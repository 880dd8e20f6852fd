#include "convert/layout_glyphs.h"

#include <cstring>

#include "base/console.h"
#include "base/encoding.h"
#include "convert/encoded_codes.h"
#include "convert/reading.h"
#include "enc/glyph_names.h"
#include "enc/ligature_names.h"
#include "pl/comments.h"
#include "pl/pl_text.h"

namespace orvale {

namespace {

constexpr int kCommentLevel = 1;

// The codes sorted by glyph, and the set of the codes' glyphs, after codes changed glyph.
void refreshCodedGlyphs(Workspace& work) {
  indexCodesByGlyph(work.job);
  codedGlyphs(work.job, work.layout.codedSet);
}

void takeGlyph(FontJob& job, int code, std::uint16_t glyph) {
  mapCode(job, code, glyph);
  job.codeFoundBy[code] = kFoundByLayout;
}

// Every code's glyph through the substitutions of the features of -f.
void substituteCodes(Workspace& work) {
  FontJob& job = work.job;
  LayoutRecords& layout = work.layout;
  int changed = 0;
  const int charCount = job.settings->charCount;
  for (int code = 0; code < charCount; ++code) {
    if (!isMapped(job, code)) continue;
    const std::uint16_t glyph = job.glyphIndex[code];
    const std::uint16_t substitute =
        substituteGlyph(job, layout.substitutions, layout.classes, glyph, layout.gsub.damage);
    if (substitute == glyph) continue;
    takeGlyph(job, code, substitute);
    ++changed;
  }
  infoComment(job, kCommentLevel, "Codes with substituted glyphs: %d", changed);
}

// The character a glyph that has a code stands for as a component of a ligature: that of its
// lowest code, the one it was found through, else the first its name stands for; 0 for none.
std::uint32_t characterOfGlyph(const FontJob& job, const Encoding& encoding, std::uint16_t glyph) {
  const CodeRows rows = codesOfGlyph(job, glyph);
  if (rows.first == rows.end) return 0;
  const int code = job.codesByGlyph.code[rows.first];
  if (job.codeUnicode[code] != 0) return job.codeUnicode[code];
  std::uint32_t candidates[kUnicodeCandidateMax];
  return unicodeCandidates(encoding.glyphName[code], candidates) > 0 ? candidates[0] : 0;
}

// The characters that each code's name stands for as a ligature, and whether a ligature has
// decided the code's glyph.
struct LigatureNames {
  std::uint32_t characters[kCodeCount][kLigatureCharacterMax];
  int count[kCodeCount];
  bool settled[kCodeCount];
};

// Takes the ligatures of the set in the order a shaper tries them: the first one of a code's
// characters decides; its glyph goes to the code when no code has it. Returns whether a code
// took a glyph.
bool giveLigatureGlyphs(Workspace& work) {
  FontJob& job = work.job;
  const Encoding& encoding = *job.settings->encoding;
  const SetLigatures& list = work.layout.setLigatures;
  const int charCount = job.settings->charCount;
  LigatureNames names;
  bool anyName = false;
  for (int code = 0; code < kCodeCount; ++code) {
    names.count[code] =
        code < charCount ? ligatureCharacters(encoding.glyphName[code], names.characters[code]) : 0;
    names.settled[code] = false;
    anyName |= names.count[code] > 0;
  }
  bool changed = false;
  for (int i = 0; i < list.count && anyName; ++i) {
    const SetLigature& ligature = list.ligature[i];
    std::uint32_t characters[kLigatureComponentMax];
    bool known = true;
    for (int c = 0; c < ligature.componentCount && known; ++c) {
      characters[c] = characterOfGlyph(job, encoding, ligature.component[c]);
      known = characters[c] != 0;
    }
    if (!known) continue;
    const bool outside = ligature.glyph != 0 && ligature.glyph < job.glyphCount &&
                         !glyphHasCode(job, ligature.glyph);
    const auto size = sizeof(std::uint32_t) * ligature.componentCount;
    bool took = false;
    for (int code = 0; code < charCount; ++code) {
      if (names.settled[code] || names.count[code] != ligature.componentCount ||
          std::memcmp(names.characters[code], characters, size) != 0) {
        continue;
      }
      names.settled[code] = true;
      if (!outside) continue;
      takeGlyph(job, code, ligature.glyph);
      took = true;
      char text[kCharCodeTextSize];
      charCodeText(code, text);
      infoComment(job, kCommentLevel, "Code %s (%s) takes glyph %u, the ligature of its characters",
                  text, encoding.glyphName[code], ligature.glyph);
    }
    if (took) indexCodesByGlyph(job);
    changed |= took;
  }
  return changed;
}

// The features of the conversion, none when the request has no list.
int featureCount(const FontJob& job) { return job.features != nullptr ? job.features->count : 0; }

void warnOfMissingFeatures(const FontJob& job) {
  for (int i = 0; i < featureCount(job); ++i) {
    if (((job.featuresFound >> i) & 1) != 0) continue;
    char tag[5];
    tagText(job.features->tag[i], tag);
    reportFault(job,
                "The font has no feature `%s' for Latin text (script latn, else DFLT); it is "
                "ignored.\n",
                tag);
  }
}

}  // namespace

std::int16_t chooseLayoutGlyphs(Workspace& work) {
  FontJob& job = work.job;
  LayoutRecords& layout = work.layout;
  job.featuresFound = 0;
  layout.gsubRules.count = 0;
  layout.gsubRules.full = false;
  refreshCodedGlyphs(work);
  // GDEF's glyph classes decide which glyphs the lookups of both layout tables pass over.
  // At a location of a variable font, GDEF's store gives the deltas of GPOS's device tables.
  job.currentTag = makeTag("GDEF");
  const TableView gdef = tableView(work.directory, job.input, makeTag("GDEF"));
  readGlyphClasses(job, gdef, layout.codedSet, layout.classes);
  if (work.instance.active) {
    readGdefVariations(job, gdef, work.instance.instance.location, layout.variations);
  } else {
    noLayoutVariations(layout.variations);
  }
  if (readTable(makeTag("GSUB"), work) < 0) return -1;
  job.currentTag = 0;
  warnOfMissingFeatures(job);
  reportMissingGlyphs(job);
  return 0;
}

std::int16_t readGsubGlyphs(Workspace& work) {
  FontJob& job = work.job;
  LayoutRecords& layout = work.layout;
  const TableView gsub = tableView(work.directory, job.input, makeTag("GSUB"));
  GsubWork& tables = layout.gsub;
  const Location* location = layout.variations.active ? &layout.variations.location : nullptr;
  startGsub(gsub, location, tables);
  if (featureCount(job) > 0) {
    readFeatureSubstitutions(job, gsub, location, job.features->tag, featureCount(job),
                             tables.damage, layout.substitutions);
    job.featuresFound = layout.substitutions.found;
    substituteCodes(work);
    refreshCodedGlyphs(work);
  }
  readLigatureSubtables(job, gsub, tables);
  listSetLigatures(layout.classes, layout.codedSet, tables, layout.setLigatures);
  if (giveLigatureGlyphs(work)) refreshCodedGlyphs(work);
  takeLigatureRules(job, layout.classes, layout.codedSet, layout.gsubRules, tables);
  endGsub(job, tables);
  return 0;
}

}  // namespace orvale
