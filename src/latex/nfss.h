// The names LaTeX's font selection (NFSS) gives a font: its series from the weight and width
// classes, its shape from the selection bits and the italic angle, its family from the family's
// name, and the LaTeX encoding of a TeX encoding file.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/font_style.h"

namespace orvale {

// A series: the weight in hundreds (1 ul ... 4 m ... 7 b ... 9 ub) and the width class (1 uc
// ... 5 medium ... 9 ux), and its name joined as NFSS joins them ("bc", "c", "m").
constexpr int kSeriesNameSize = 8;
struct Series {
  int weight;
  int width;
  char name[kSeriesNameSize];
};

// The series of a font: usWeightClass rounded to the nearest hundred (halves up) within 100 to
// 900, usWidthClass within 1 to 9 (5 when out of range), and weight b for a font whose BOLD bit
// is set, whatever its weight class.
Series seriesOf(const FontStyle& style);

// The series of a weight (1 to 9) and a width (1 to 9).
Series seriesNamed(int weight, int width);

// The shape: "it" for the ITALIC bit, else "sl" for the OBLIQUE bit or a nonzero italic angle,
// else "n".
const char* shapeOf(const FontStyle& style);

// The series a name of seriesNamed stands for ("bc", "m"); false when none does.
bool seriesFromName(const char* name, Series& series);

// The small-capital shape of a shape: "sc" of "n", "scit" of "it", "scsl" of "sl".
const char* smallCapsShape(const char* shape);

// The figures of a font converted with OpenType features, and the suffix they give its NFSS
// family: "-OsF" for old-style figures (onum), "-LF" for lining ones (lnum), "-TOsF" and "-TLF"
// with tabular ones (tnum) as well; "" for none (tnum alone included).
struct Figures {
  bool oldStyle;
  bool lining;
  bool tabular;
};
const char* figureSuffix(const Figures& figures);
// The suffixes of the figure families, in the order the package's options take them (osf, lf,
// tosf, tlf): index 0 is "-OsF".
constexpr int kFigureFamilyCount = 4;
extern const char* const kFigureSuffixes[kFigureFamilyCount];
extern const char* const kFigureOptions[kFigureFamilyCount];

// The NFSS family name of a family's name: its ASCII letters and digits ("Open Sans" gives
// "OpenSans"), cut to size - 1; returns its length (0 when the name has none).
std::size_t nfssFamilyName(const char* name, char* family, std::size_t size);

// The LaTeX encoding of a TeX encoding file, by the file's name (a path's last part): T1 for
// ec.enc, TS1 for fontools_ts1.enc, ...; known is false and the name U for any other file.
struct NfssEncoding {
  const char* name;
  bool known;
};
NfssEncoding nfssEncodingOf(const char* encodingFile);

// Every LaTeX encoding nfssEncodingOf gives, "U" last; fontenc takes each but TS1 and U.
extern const char* const kNfssEncodings[];
extern const int kNfssEncodingCount;

// The TS1 sub-encoding a font of that encoding belongs to, by the codes it has a glyph for
// (a bit per code, as in ConversionResult): 0 when it has every TS1 symbol that LaTeX checks
// for, else the highest of the subsets that leave out a symbol it lacks (up to 9), so that
// LaTeX takes those symbols from another family instead of setting nothing.
int ts1Subset(const std::uint8_t (&codesWithGlyphs)[32]);

}  // namespace orvale
