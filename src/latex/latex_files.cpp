#include "latex/latex_files.h"

#include <cctype>
#include <cstring>
#include <initializer_list>

#include "latex/nfss.h"

namespace orvale {

namespace {

constexpr int kMapLineMax = 4096;

// The date and version LaTeX's \ProvidesFile and \ProvidesPackage take first: those of the
// program, so that a file is the same from one run to the next.
constexpr char kFileVersion[] = "2026/01/01 v1.0";

// The first word of a line: its length (up to a blank, a tab or the line's end).
std::size_t firstWordLength(const char* line) {
  std::size_t length = 0;
  while (line[length] != '\0' && line[length] != ' ' && line[length] != '\t' &&
         line[length] != '\n' && line[length] != '\r') {
    ++length;
  }
  return length;
}

// The index of the new line whose TFM name begins the old line, or -1.
int newLineOf(const char* old, const char* const* lines, int count) {
  const std::size_t length = firstWordLength(old);
  if (length == 0) return -1;
  for (int i = 0; i < count; ++i) {
    if (firstWordLength(lines[i]) == length && std::strncmp(old, lines[i], length) == 0) return i;
  }
  return -1;
}

// The text with only the characters that mean nothing special to TeX: letters, digits, blanks
// and . , - + ( ) /.
void writePlain(std::FILE* out, const char* text) {
  for (const char* c = text; *c != '\0'; ++c) {
    if (std::isalnum(static_cast<unsigned char>(*c)) || std::strchr(" .,-+()/", *c) != nullptr) {
      std::fputc(*c, out);
    }
  }
}

bool fontencTakes(const char* encoding) {
  return std::strcmp(encoding, "TS1") != 0 && std::strcmp(encoding, "U") != 0;
}

}  // namespace

void fdFileName(const char* encoding, const char* family, char* name, std::size_t size) {
  std::snprintf(name, size, "%s%s.fd", encoding, family);
  for (char* c = name; *c != '\0'; ++c)
    *c = static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
}

void writeFdFile(std::FILE* out, const FdFile& fd) {
  char name[96];
  fdFileName(fd.encoding, fd.family, name, sizeof name);
  std::fprintf(out, "%% %s: the fonts of the family %s in the encoding %s, written by orvale -l.\n",
               name, fd.family, fd.encoding);
  std::fprintf(out, "\\ProvidesFile{%s}[%s %s %s fonts, orvale -l]\n", name, kFileVersion,
               fd.family, fd.encoding);
  if (fd.ts1Subset >= 0) {
    // The symbols of TS1 this family has; a declaration LaTeX takes in the preamble only.
    std::fprintf(out,
                 "\\ifx\\DeclareEncodingSubset\\@notprerr\\else\n"
                 "  \\DeclareEncodingSubset{TS1}{%s}{%d}\n\\fi\n",
                 fd.family, fd.ts1Subset);
  }
  std::fprintf(out, "\\DeclareFontFamily{%s}{%s}{%s}\n", fd.encoding, fd.family,
               fd.monospaced ? "\\hyphenchar\\font=-1" : "");
  const FamilyPlan& plan = *fd.plan;
  for (int i = 0; i < plan.declarationCount; ++i) {
    const ShapeDeclaration& declaration = plan.declarations[i];
    std::fprintf(out, "\\DeclareFontShape{%s}{%s}{%s}{%s}{", fd.encoding, fd.family,
                 declaration.series, declaration.shape);
    if (declaration.font >= 0) {
      std::fprintf(out, "<-> %s}{}\n", fd.tfmNames[declaration.font]);
    } else {
      std::fprintf(out, "<-> %s * %s/%s/%s}{}\n", declaration.warned ? "sub" : "ssub", fd.family,
                   declaration.targetSeries, declaration.targetShape);
    }
  }
  std::fputs("\\endinput\n", out);
}

void writeStyFile(std::FILE* out, const StyFile& sty) {
  std::fprintf(out, "%% %s.sty: the family ", sty.family);
  writePlain(out, sty.fullName);
  std::fputs(" for LaTeX, written by orvale -l.\n", out);
  std::fprintf(out, "%% \\usepackage{%s} makes it the %s font; the options rm, sf and tt choose.\n",
               sty.family, sty.monospaced ? "typewriter" : "roman");
  std::fputs("\\NeedsTeXFormat{LaTeX2e}\n", out);
  std::fprintf(out, "\\ProvidesPackage{%s}[%s ", sty.family, kFileVersion);
  writePlain(out, sty.fullName);
  std::fputs(", orvale -l]\n", out);
  std::fprintf(out, "\\def\\orvale@kind{%s}\n", sty.monospaced ? "tt" : "rm");
  for (const char* kind : {"rm", "sf", "tt"}) {
    std::fprintf(out, "\\DeclareOption{%s}{\\def\\orvale@kind{%s}}\n", kind, kind);
  }
  // The figure families: the family itself by default when it has fonts, else the first one.
  const bool figures = sty.figureFamilies != 0;
  if (figures) {
    int first = 0;
    while (((sty.figureFamilies >> first) & 1) == 0) ++first;
    std::fprintf(out, "\\def\\orvale@family{%s%s}\n", sty.family,
                 sty.plainFamily ? "" : kFigureSuffixes[first]);
    for (int i = 0; i < kFigureFamilyCount; ++i) {
      if (((sty.figureFamilies >> i) & 1) == 0) continue;
      std::fprintf(out, "\\DeclareOption{%s}{\\def\\orvale@family{%s%s}}\n", kFigureOptions[i],
                   sty.family, kFigureSuffixes[i]);
    }
  }
  std::fputs("\\ProcessOptions\\relax\n", out);

  // fontenc makes the last encoding it loads the document's: T1 when there is T1.
  int fontencCount = 0;
  for (int i = 0; i < sty.encodingCount; ++i) fontencCount += fontencTakes(sty.encodings[i]);
  if (fontencCount > 0) {
    std::fputs("\\RequirePackage[", out);
    const char* separator = "";
    bool t1 = false;
    for (int i = 0; i < sty.encodingCount; ++i) {
      const char* const encoding = sty.encodings[i];
      if (!fontencTakes(encoding)) continue;
      if (std::strcmp(encoding, "T1") == 0) {
        t1 = true;
        continue;
      }
      std::fprintf(out, "%s%s", separator, encoding);
      separator = ",";
    }
    if (t1) std::fprintf(out, "%sT1", separator);
    std::fputs("]{fontenc}\n", out);
  }
  // The TS1 .fd file declares which symbols the family has, which LaTeX must know before the
  // first one is asked for.
  if (sty.ts1Preloaded) std::fprintf(out, "\\LoadFontDefinitionFile{TS1}{%s}\n", sty.family);
  if (figures) {
    std::fputs("\\expandafter\\edef\\csname\\orvale@kind default\\endcsname{\\orvale@family}\n",
               out);
  } else {
    std::fprintf(out, "\\expandafter\\def\\csname\\orvale@kind default\\endcsname{%s}\n",
                 sty.family);
  }

  // pdfTeX reads the map file itself; in DVI mode a \pdfmapfile is an error, and dvipdfmx takes
  // the map file from a special on the first page.
  std::fprintf(out, "\\def\\orvale@dvimap{\\AtBeginDvi{\\special{pdf:mapfile %s.map}}}\n",
               sty.family);
  std::fputs("\\ifx\\pdfoutput\\@undefined\n  \\orvale@dvimap\n", out);
  std::fputs("\\else\\ifnum\\pdfoutput>0\n", out);
  std::fprintf(out, "  \\pdfmapfile{+%s.map}\n", sty.family);
  std::fputs("  \\input{glyphtounicode}\\pdfgentounicode=1\n", out);
  std::fputs("\\else\n  \\orvale@dvimap\n\\fi\\fi\n\\endinput\n", out);
}

void writeMapFile(std::FILE* out, std::FILE* old, const char* const* lines, int count) {
  bool written[kFamilyFontMax] = {};
  if (count > kFamilyFontMax) count = kFamilyFontMax;
  if (old != nullptr) {
    char line[kMapLineMax];
    bool keeping = true;  // whether the rest of a line longer than the buffer is kept
    bool atLineStart = true;
    while (std::fgets(line, sizeof line, old) != nullptr) {
      const bool whole = std::strchr(line, '\n') != nullptr;
      if (atLineStart) {
        const int index = newLineOf(line, lines, count);
        keeping = index < 0;
        if (index >= 0 && !written[index]) {
          std::fprintf(out, "%s\n", lines[index]);
          written[index] = true;
        }
      }
      if (keeping) std::fputs(line, out);
      if (keeping && whole == false && std::feof(old)) std::fputs("\n", out);
      atLineStart = whole;
    }
  } else {
    std::fputs("% Map lines for pdfTeX and dvipdfmx, written by orvale -l.\n", out);
  }
  for (int i = 0; i < count; ++i) {
    if (!written[i]) std::fprintf(out, "%s\n", lines[i]);
  }
}

}  // namespace orvale
