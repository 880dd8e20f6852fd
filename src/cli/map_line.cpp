#include "cli/map_line.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cli/orvale.h"
#include "enc/encoding_writer.h"

namespace orvale {

bool isCarryable(const char* text, bool path) {
  if (*text == '\0') return false;
  for (const char* c = text; *c != '\0'; ++c) {
    if (!isLetterOrDigit(*c) && std::strchr(path ? "._-+/" : "._-+", *c) == nullptr) return false;
  }
  return true;
}

int writeCompanionAndMapLine(const char* inputPath, const char* baseName,
                             const CompanionNames* names, const char* stem, OutputFile& companion,
                             const MapLineFiles& files, char (&line)[kMapLineSize],
                             std::FILE* console) {
  line[0] = '\0';
  if (names == nullptr) {
    std::fprintf(console,
                 "%s: The name holds a character that a map line or TeX's \\font cannot carry; "
                 "no map line is written.\n",
                 inputPath);
    return 0;
  }
  char name[kPathBufferSize + 16];
  std::size_t length = 0;
  for (const char* c = stem; *c != '\0'; ++c) {
    if (isLetterOrDigit(*c)) name[length++] = *c;
  }
  std::snprintf(name + length, sizeof name - length, "Encoding");
  char comment[3 * kPathBufferSize];
  std::snprintf(comment, sizeof comment,
                "Written by %s -m for %s: the glyph of each code by a name the PDF drivers find.",
                programName, inputPath);
  const char* const companionPath = files.companionPath;
  int error = createOutput(companion, companionPath);
  if (error == 0) error = writeEncodingFile(companion.fd, comment, name, names->glyphName);
  if (error == 0) error = closeOutput(companion);
  if (error != 0) {
    discardOutput(companion);
    std::fprintf(console, "%s: %s\n", companionPath, std::strerror(error));
    return 1;
  }
  // The font as opened, or by its file name alone when the path holds what a map line cannot
  // carry: the drivers then look for it as TeX looks for its files.
  const char* fontFile = files.fontFile;
  if (!isCarryable(fontFile, true)) {
    fontFile = baseName;
    std::fprintf(console,
                 "%s: A map line cannot carry this path, so it names the font %s alone: the font "
                 "must then lie where TeX finds it (`kpsewhich %s' shows whether it does).\n",
                 inputPath, fontFile, fontFile);
  }
  // The map line reaches standard output before the files are renamed into place: a run that
  // cannot write it leaves neither. pdfTeX embeds a font with PostScript outlines only whole
  // (<<); dvipdfmx still subsets it.
  const char* const postScriptName = names->postScriptName;
  if (files.collectionFace >= 0) {
    const int companionStem = static_cast<int>(std::strlen(files.companionName)) - 4;
    std::snprintf(line, sizeof line, "%s %.*s :%d:%s", stem, companionStem, files.companionName,
                  files.collectionFace, fontFile);
    std::fprintf(console,
                 "%s: The map line names font %d of the collection in dvipdfmx's form; pdfTeX "
                 "does not read the fonts of a collection.\n",
                 inputPath, files.collectionFace);
  } else {
    std::snprintf(line, sizeof line, "%s %s <%s %s%s", stem,
                  postScriptName[0] != '\0' ? postScriptName : stem, files.companionName,
                  names->wholeFont ? "<<" : "<", fontFile);
  }
  std::printf("%s\n", line);
  if (flushStandardOutput(console) != 0) {
    discardOutput(companion);
    return 1;
  }
  return 0;
}

void warnNoStaticFont(const char* inputPath, const char* label, std::FILE* console) {
  std::fprintf(console,
               "%s: The drivers need a static font of the instance %s, which is not written for "
               "CFF2 outlines; the map line names the variable font, whose default outlines they "
               "would embed.\n",
               inputPath, label[0] != '\0' ? label : "at the default");
}

int flushStandardOutput(std::FILE* console) {
  errno = 0;
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
  const int error = errno != 0 ? errno : EIO;
  std::fprintf(console, "standard output: %s\n", std::strerror(error));
  return 1;
}

}  // namespace orvale
