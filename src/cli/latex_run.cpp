#include "cli/latex_run.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "base/console.h"
#include "latex/fd_reader.h"
#include "latex/latex_files.h"
#include "latex/nfss.h"

namespace orvale {

namespace {

// The fonts of the run, and the one NFSS family being written: its members, their names, its
// plan, and the fonts an .fd file of a run before declares; the map lines of a family.
LatexFont latexFonts[kLatexFontMax];
int latexFontCount = 0;
FamilyMember members[kFamilyFontMax];
const char* tfmNames[kFamilyFontMax];
int memberFonts[kFamilyFontMax];  // the index among latexFonts of each member; -1: of the old .fd
FamilyPlan plan;
FdFont oldFonts[kFamilyFontMax];
const char* mapLines[kFamilyFontMax];
char streamBuffer[BUFSIZ];

// pdfTeX 1.40.24 stops at a TrueType font whose OS/2 table is newer than version 3.
bool pdfTexStops(const FontStyle& style) {
  return !style.postScriptOutlines && style.os2Version > 3;
}

// The text a writer puts into a stream, written whole through file to path.
template <typename Writer>
int writeTextFile(OutputFile& file, const char* path, const Settings& settings, Writer writer) {
  int error = createOutput(file, path);
  std::FILE* const stream =
      error == 0 ? openOutputStream(file, streamBuffer, sizeof streamBuffer) : nullptr;
  if (error == 0 && stream == nullptr) error = errno != 0 ? errno : EIO;
  if (error == 0) {
    writer(stream);
    error = closeOutput(file);
  }
  if (error == 0) error = commitOutput(file);
  if (error != 0) {
    discardOutput(file);
    std::fprintf(settings.console, "%s: %s\n", path, std::strerror(error));
    return reportNotMade(settings.console, path);
  }
  progressMessage(settings, "File `%s' was made.\n", path);
  return 0;
}

// Gathers the members of the NFSS family of font first: the fonts of the run with its name, in
// order, each in its shape or its small-capital shape.
int gatherNfssFamily(int first) {
  int count = 0;
  for (int i = first; i < latexFontCount; ++i) {
    const LatexFont& font = latexFonts[i];
    if (std::strcmp(font.nfssFamily, latexFonts[first].nfssFamily) != 0) continue;
    members[count].series = seriesOf(font.style);
    const char* const shape = shapeOf(font.style);
    std::snprintf(members[count].shape, sizeof members[count].shape, "%s",
                  font.smallCaps ? smallCapsShape(shape) : shape);
    tfmNames[count] = font.tfmName;
    memberFonts[count] = i;
    ++count;
  }
  return count;
}

// Adds the fonts of the old .fd file (of a run before) whose series and shape no member has.
int addOldFonts(int count, const char* fdPath, const char* encoding, const char* family) {
  std::FILE* const old = std::fopen(fdPath, "rb");
  if (old == nullptr) return count;
  const int found = readFdFonts(old, encoding, family, oldFonts, kFamilyFontMax);
  std::fclose(old);
  for (int k = 0; k < found && count < kFamilyFontMax; ++k) {
    bool taken = false;
    for (int i = 0; i < count && !taken; ++i) {
      taken = std::strcmp(members[i].series.name, oldFonts[k].series) == 0 &&
              std::strcmp(members[i].shape, oldFonts[k].shape) == 0;
    }
    Series series{};
    if (taken || !seriesFromName(oldFonts[k].series, series)) continue;
    members[count].series = series;
    std::snprintf(members[count].shape, sizeof members[count].shape, "%s", oldFonts[k].shape);
    tfmNames[count] = oldFonts[k].tfmName;
    memberFonts[count] = -1;
    ++count;
  }
  return count;
}

bool isFirstOfFamily(int index) {
  for (int i = 0; i < index; ++i) {
    if (std::strcmp(latexFonts[i].family, latexFonts[index].family) == 0) return false;
  }
  return true;
}

bool isFirstOfNfssFamily(int index) {
  for (int i = 0; i < index; ++i) {
    if (std::strcmp(latexFonts[i].nfssFamily, latexFonts[index].nfssFamily) == 0) return false;
  }
  return true;
}

void warnOfFamily(const char* family, int count, const char* fdName, std::FILE* console) {
  for (int i = 0; i < plan.leftOutCount; ++i) {
    if (memberFonts[plan.leftOut[i].font] < 0 || memberFonts[plan.leftOut[i].takenBy] < 0) continue;
    const LatexFont& font = latexFonts[memberFonts[plan.leftOut[i].font]];
    const LatexFont& other = latexFonts[memberFonts[plan.leftOut[i].takenBy]];
    const FamilyMember& member = members[plan.leftOut[i].font];
    std::fprintf(console,
                 "%s: The series `%s' and shape `%s' of the family %s are those of %s already; "
                 "this font is left out of %s.\n",
                 font.fontPath, member.series.name, member.shape, family, other.fontPath, fdName);
  }
  const LatexFont* stopped = nullptr;
  const LatexFont* taken = nullptr;
  for (int i = 0; i < count; ++i) {
    if (memberFonts[i] < 0) continue;
    const LatexFont& font = latexFonts[memberFonts[i]];
    if (pdfTexStops(font.style)) {
      if (stopped == nullptr) stopped = &font;
    } else if (taken == nullptr) {
      taken = &font;
    }
  }
  if (stopped != nullptr && taken != nullptr) {
    std::fprintf(console,
                 "%s: The family mixes roads: pdfTeX 1.40.24 takes %s but stops at %s (OS/2 "
                 "version %u), so \\usepackage{%s} works through latex and dvipdfmx only.\n",
                 family, taken->fontPath, stopped->fontPath,
                 static_cast<unsigned>(stopped->style.os2Version), family);
  }
}

// The family's TS1 sub-encoding: the highest among its fonts declared.
int familyTs1Subset(int count) {
  int subset = 0;
  for (int i = 0; i < count; ++i) {
    bool declared = true;
    for (int k = 0; k < plan.leftOutCount; ++k) declared = declared && plan.leftOut[k].font != i;
    if (memberFonts[i] < 0) continue;
    const int own = ts1Subset(latexFonts[memberFonts[i]].codesWithGlyphs);
    if (declared && own > subset) subset = own;
  }
  return subset;
}

bool fileExists(const char* path) {
  struct stat status;
  return stat(path, &status) == 0 && S_ISREG(status.st_mode);
}

// The .fd file of the NFSS family of font first, in the family's folder: the fonts of this run
// and those of the file as it was that this run does not replace.
int writeFdOf(const LatexRun& run, OutputFile& file, int first) {
  const Settings& settings = *run.settings;
  const char* const family = latexFonts[first].family;
  const char* const nfssFamily = latexFonts[first].nfssFamily;
  char fdName[kLatexFamilySize + 16];
  char fdPath[kPathBufferSize];
  fdFileName(run.encoding, nfssFamily, fdName, sizeof fdName);
  if (placedPath(run.places, FileKind::kLatex, family, fdName, fdPath, sizeof fdPath) != 0) {
    std::fprintf(settings.console, "%s: File name too long.\n", nfssFamily);
    return 1;
  }
  const int own = gatherNfssFamily(first);
  const int count = addOldFonts(own, fdPath, run.encoding, nfssFamily);
  planFamily(members, count, plan);
  warnOfFamily(nfssFamily, count, fdName, settings.console);
  bool monospaced = true;
  for (int i = 0; i < own; ++i) {
    monospaced = monospaced && latexFonts[memberFonts[i]].style.monospaced;
  }
  const bool ts1 = std::strcmp(run.encoding, "TS1") == 0;
  const FdFile fd{run.encoding, nfssFamily, &plan,
                  tfmNames,     monospaced, ts1 ? familyTs1Subset(count) : -1};
  return writeTextFile(file, fdPath, settings, [&](std::FILE* out) { writeFdFile(out, fd); });
}

// Whether the NFSS family has a .fd file in the family's folder for the encoding.
bool hasFdFile(const LatexRun& run, const char* family, const char* nfssFamily,
               const char* encoding) {
  char name[kLatexFamilySize + 16];
  char path[kPathBufferSize];
  fdFileName(encoding, nfssFamily, name, sizeof name);
  return placedPath(run.places, FileKind::kLatex, family, name, path, sizeof path) == 0 &&
         fileExists(path);
}

int writeFamily(const LatexRun& run, OutputFile& file, int first) {
  const Settings& settings = *run.settings;
  const char* const family = latexFonts[first].family;

  char latexFolder[kPathBufferSize];
  char mapFolder[kPathBufferSize];
  char mapPath[kPathBufferSize];
  char styPath[kPathBufferSize];
  char mapName[kLatexFamilySize + 8];
  char styName[kLatexFamilySize + 8];
  std::snprintf(mapName, sizeof mapName, "%s.map", family);
  std::snprintf(styName, sizeof styName, "%s.sty", family);
  if (folderOf(run.places, FileKind::kLatex, family, latexFolder, sizeof latexFolder) != 0 ||
      folderOf(run.places, FileKind::kMap, family, mapFolder, sizeof mapFolder) != 0 ||
      placedPath(run.places, FileKind::kMap, family, mapName, mapPath, sizeof mapPath) != 0 ||
      placedPath(run.places, FileKind::kLatex, family, styName, styPath, sizeof styPath) != 0) {
    std::fprintf(settings.console, "%s: File name too long.\n", family);
    return 1;
  }
  if (run.places.texTree && (makeDirectories(latexFolder, settings.console) != 0 ||
                             makeDirectories(mapFolder, settings.console) != 0)) {
    return 1;
  }

  // A .fd file for each NFSS family among the family's fonts (its figure families); one map file
  // for all of them, which keeps the lines of the TFM names this run does not write.
  int count = 0;
  bool monospaced = true;
  for (int i = first; i < latexFontCount; ++i) {
    const LatexFont& font = latexFonts[i];
    if (std::strcmp(font.family, family) != 0) continue;
    if (isFirstOfNfssFamily(i) && writeFdOf(run, file, i) != 0) return 1;
    mapLines[count++] = font.mapLine;
    monospaced = monospaced && font.style.monospaced;
  }
  std::FILE* const old = std::fopen(mapPath, "rb");
  const int mapWritten = writeTextFile(
      file, mapPath, settings, [&](std::FILE* out) { writeMapFile(out, old, mapLines, count); });
  if (old != nullptr) std::fclose(old);
  if (mapWritten != 0) return 1;

  // The package loads every encoding the family or a figure family of it has a .fd file for,
  // from this run or before, and offers the figure families that have one.
  const char* encodings[16];
  int encodingCount = 0;
  bool ts1Preloaded = false;
  StyFile sty{family, latexFonts[first].style.family, encodings, 0, monospaced, false};
  sty.plainFamily = false;
  char figureFamily[kLatexFamilySize + 8];
  for (int i = 0; i < kNfssEncodingCount; ++i) {
    bool found = hasFdFile(run, family, family, kNfssEncodings[i]);
    sty.plainFamily = sty.plainFamily || found;
    for (int f = 0; f < kFigureFamilyCount; ++f) {
      std::snprintf(figureFamily, sizeof figureFamily, "%s%s", family, kFigureSuffixes[f]);
      if (!hasFdFile(run, family, figureFamily, kNfssEncodings[i])) continue;
      found = true;
      sty.figureFamilies |= 1u << f;
    }
    if (!found) continue;
    encodings[encodingCount++] = kNfssEncodings[i];
    if (std::strcmp(kNfssEncodings[i], "TS1") == 0) ts1Preloaded = true;
  }
  sty.encodingCount = encodingCount;
  sty.ts1Preloaded = ts1Preloaded;
  return writeTextFile(file, styPath, settings, [&](std::FILE* out) { writeStyFile(out, sty); });
}

}  // namespace

void latexFamilyOf(const FontStyle& style, const char* fontStem, char (&family)[kLatexFamilySize]) {
  if (nfssFamilyName(style.family, family, sizeof family) > 0) return;
  if (nfssFamilyName(fontStem, family, sizeof family) > 0) return;
  std::snprintf(family, sizeof family, "Font");
}

void noteLatexFeatures(const FeatureList& features, std::uint32_t applied, LatexFont& font) {
  const auto has = [&](const char(&tag)[5]) {
    for (int i = 0; i < features.count; ++i) {
      if (features.tag[i] == makeTag(tag) && ((applied >> i) & 1) != 0) return true;
    }
    return false;
  };
  font.smallCaps = has("smcp");
  const Figures figures{has("onum"), has("lnum"), has("tnum")};
  std::snprintf(font.nfssFamily, sizeof font.nfssFamily, "%.*s%s",
                static_cast<int>(sizeof font.nfssFamily) - 6, font.family, figureSuffix(figures));
}

void forgetLatexFonts() { latexFontCount = 0; }
// The run takes at most kLatexFontMax fonts, which the command line checks before the first.
LatexFont& nextLatexFont() {
  return latexFonts[latexFontCount < kLatexFontMax ? latexFontCount : kLatexFontMax - 1];
}
void keepLatexFont() {
  if (latexFontCount < kLatexFontMax) ++latexFontCount;
}

int writeLatexFiles(const LatexRun& run, OutputFile& file) {
  for (int i = 0; i < latexFontCount; ++i) {
    if (isFirstOfFamily(i) && writeFamily(run, file, i) != 0) return 1;
  }
  if (latexFontCount > 0) progressMessage(*run.settings, "\n");
  return 0;
}

}  // namespace orvale
