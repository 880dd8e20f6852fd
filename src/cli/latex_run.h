// With -l: what the command line keeps of each font of the run, in fixed records, and the LaTeX
// files of the run's families (.fd, .map, .sty), written once every font is converted.
#pragma once

#include <cstdint>

#include "base/font_job.h"
#include "base/font_style.h"
#include "base/settings.h"
#include "cli/map_line.h"
#include "cli/output_file.h"
#include "cli/output_places.h"
#include "latex/family_plan.h"

namespace orvale {

// The fonts one run with -l takes.
constexpr int kLatexFontMax = kFamilyFontMax;
constexpr int kLatexFamilySize = 64;

struct LatexFont {
  char family[kLatexFamilySize];  // the family: its package, its map file, its folders
  // The NFSS family of its .fd file: the family, with "-OsF" or another figure suffix when it
  // was converted with onum, lnum (and tnum); and whether it was converted with smcp, which
  // declares it as the family's small capitals (shape sc, scit or scsl).
  char nfssFamily[kLatexFamilySize];
  bool smallCaps;
  FontStyle style;
  std::uint8_t codesWithGlyphs[kCodeCount / 8];
  char tfmName[kPathBufferSize];
  char fontPath[kPathBufferSize];  // the font as opened, for the messages
  char mapLine[kMapLineSize];
};

// The NFSS family of a font: the letters and digits of its family's name, else of its file's
// stem, else "Font".
void latexFamilyOf(const FontStyle& style, const char* fontStem, char (&family)[kLatexFamilySize]);

// The NFSS family and the small capitals of the font from the features of -f that the font had
// (bit i of applied for features.tag[i]).
void noteLatexFeatures(const FeatureList& features, std::uint32_t applied, LatexFont& font);

// Forgets the fonts kept; the record of the next font to keep, and keeping it.
void forgetLatexFonts();
LatexFont& nextLatexFont();
void keepLatexFont();

struct LatexRun {
  const char* encoding;  // the LaTeX encoding of the run's encoding file
  OutputPlaces places;
  const Settings* settings;
};

// Writes the .fd file of each NFSS family among the fonts kept (with the fonts of the same .fd
// file from runs before whose series and shape this run does not declare), and the map file and
// the package of each family, each through file; warns of fonts left out of a .fd file and of a
// family that only latex and dvipdfmx can set. Returns 0, or 1 after the message of a file that
// could not be made.
int writeLatexFiles(const LatexRun& run, OutputFile& file);

}  // namespace orvale
