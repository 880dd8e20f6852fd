// The texts of a family's LaTeX files: the font definition file (.fd) of one encoding, the
// package (.sty) that makes the family a document's font, and the map file (.map) that leads
// pdfTeX and dvipdfmx to the font files. Each writer puts text into a stream the caller opened;
// none opens a file.
#pragma once

#include <cstdio>

#include "latex/family_plan.h"

namespace orvale {

struct FdFile {
  const char* encoding;         // the LaTeX encoding, "T1"
  const char* family;           // the NFSS family, "OpenSans"
  const FamilyPlan* plan;       // its declarations
  const char* const* tfmNames;  // the TFM name of each member the plan's fonts index
  bool monospaced;              // no hyphenation, as for LaTeX's typewriter fonts
  int ts1Subset;                // with TS1, the family's sub-encoding (see ts1Subset), else -1
};

// The .fd file "<encoding lower case><family lower case>.fd": the family, then a
// \DeclareFontShape for each declaration of the plan.
void writeFdFile(std::FILE* out, const FdFile& fd);

// The name of that file into name (size bytes): "t1opensans.fd".
void fdFileName(const char* encoding, const char* family, char* name, std::size_t size);

struct StyFile {
  const char* family;            // the NFSS family, which is the package's name as well
  const char* fullName;          // the family as the font names it, "Open Sans"
  const char* const* encodings;  // the LaTeX encodings the family has .fd files for
  int encodingCount;
  bool monospaced;    // the typewriter font by default, else the roman one
  bool ts1Preloaded;  // the TS1 .fd file declares the sub-encoding: read it in the preamble
  // The figure families of the family that have .fd files ("<family>-OsF" and the others of
  // kFigureSuffixes, bit i for suffix i), which the options osf, lf, tosf and tlf choose; and
  // whether the family itself has some, else the first figure family is the default.
  unsigned figureFamilies = 0;
  bool plainFamily = true;
};

// The package "<family>.sty": options rm, sf and tt choose which of the document's fonts the
// family becomes, and osf, lf, tosf and tlf which of its figure families it is; it loads fontenc
// with the encodings (TS1 and U aside, the first of T1, LY1,
// ... last so that it is the default), and adds the map file "<family>.map" in PDF mode
// (\pdfmapfile, with glyphtounicode for text that can be copied) and for dvipdfmx in DVI mode.
void writeStyFile(std::FILE* out, const StyFile& sty);

// The map file: the lines of the old map file (nullptr for none) in their order, each line of a
// TFM name among the new lines replaced by that line (further lines of the name dropped), then
// the new lines not written yet. A line's TFM name is its first word.
void writeMapFile(std::FILE* out, std::FILE* old, const char* const* lines, int count);

}  // namespace orvale
