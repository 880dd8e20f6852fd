#include "latex/nfss.h"

#include <cstdio>
#include <cstring>

namespace orvale {

namespace {

// The NFSS names of the weights 100 to 900 and of the widths 1 to 9; the medium ones are empty,
// as NFSS drops "m" from a series unless it stands alone.
constexpr const char* kWeightNames[] = {"ul", "el", "l", "", "mb", "sb", "b", "eb", "ub"};
constexpr const char* kWidthNames[] = {"uc", "ec", "c", "sc", "", "sx", "x", "ex", "ux"};
constexpr int kMediumWidth = 5;  // what a width class out of range is taken as
constexpr int kBoldWeight = 7;

struct EncodingRow {
  const char* file;
  const char* encoding;
};

// The encoding files of TeX Live that lay out a LaTeX encoding: the base files and fontools'
// ones, and the Unicode-named copies of the base files (q-*-uni.enc) that texlive-base ships.
constexpr EncodingRow kEncodingRows[] = {
    {"ec.enc", "T1"},
    {"fontools_t1.enc", "T1"},
    {"q-ec-uni.enc", "T1"},
    {"texnansx.enc", "LY1"},
    {"fontools_ly1.enc", "LY1"},
    {"q-texnansi-uni.enc", "LY1"},
    {"fontools_ts1.enc", "TS1"},
    {"q-ts1-uni.enc", "TS1"},
    {"fontools_t2a.enc", "T2A"},
    {"q-t2a-uni.enc", "T2A"},
    {"fontools_t2b.enc", "T2B"},
    {"q-t2b-uni.enc", "T2B"},
    {"fontools_t2c.enc", "T2C"},
    {"q-t2c-uni.enc", "T2C"},
    {"fontools_lgr.enc", "LGR"},
    {"fontools_ot1.enc", "OT1"},
    {"qx.enc", "QX"},
    {"q-qx-uni.enc", "QX"},
};

// The TS1 symbols LaTeX checks a family's sub-encoding for: the code and the level of the check
// (a symbol is taken from the font when the family's subset is below its level). From LaTeX's
// ts1enc.def (the codes) and its kernel (the levels); the capital accents are checked in pdfTeX
// and TeX, not in the Unicode engines.
struct Ts1Check {
  std::uint8_t code;
  std::uint8_t level;
};
constexpr Ts1Check kTs1Checks[] = {
    {0, 2},   {1, 2},   {2, 2},   {3, 2},   {4, 2},   {5, 2},   {6, 2},   {7, 2},   {8, 2},
    {9, 2},   {10, 2},  {11, 2},  {12, 2},  {21, 9},  {22, 9},  {24, 4},  {25, 4},  {26, 2},
    {27, 2},  {28, 2},  {29, 2},  {32, 8},  {45, 2},  {47, 7},  {48, 2},  {49, 2},  {50, 2},
    {51, 2},  {52, 2},  {53, 2},  {54, 2},  {55, 2},  {56, 2},  {57, 2},  {60, 3},  {61, 7},
    {62, 3},  {77, 2},  {79, 2},  {87, 7},  {91, 2},  {93, 2},  {94, 4},  {95, 4},  {96, 2},
    {98, 2},  {99, 2},  {100, 2}, {108, 2}, {109, 2}, {110, 2}, {126, 2}, {127, 2}, {128, 2},
    {129, 2}, {130, 2}, {131, 2}, {134, 9}, {137, 9}, {138, 2}, {139, 2}, {140, 6}, {141, 4},
    {142, 4}, {143, 2}, {144, 2}, {145, 2}, {146, 4}, {147, 2}, {148, 8}, {149, 8}, {150, 4},
    {152, 2}, {153, 2}, {154, 2}, {155, 5}, {156, 2}, {157, 5}, {158, 2}, {159, 2}, {160, 2},
    {161, 2}, {164, 6}, {168, 2}, {171, 2}, {173, 2}, {175, 2}, {178, 9}, {179, 9}, {180, 2},
    {181, 7}, {184, 2}, {185, 9}, {187, 2}, {191, 8},
};

int clamp(int value, int low, int high) { return value < low ? low : value > high ? high : value; }

}  // namespace

const char* const kNfssEncodings[] = {"T1",  "LY1", "TS1", "T2A", "T2B",
                                      "T2C", "LGR", "OT1", "QX",  "U"};
const int kNfssEncodingCount = static_cast<int>(sizeof kNfssEncodings / sizeof kNfssEncodings[0]);

Series seriesNamed(int weight, int width) {
  Series series{weight, width, {}};
  std::snprintf(series.name, sizeof series.name, "%s%s", kWeightNames[weight - 1],
                kWidthNames[width - 1]);
  if (series.name[0] == '\0') std::snprintf(series.name, sizeof series.name, "m");
  return series;
}

const char* const kFigureSuffixes[kFigureFamilyCount] = {"-OsF", "-LF", "-TOsF", "-TLF"};
const char* const kFigureOptions[kFigureFamilyCount] = {"osf", "lf", "tosf", "tlf"};

bool seriesFromName(const char* name, Series& series) {
  for (int weight = 1; weight <= 9; ++weight) {
    for (int width = 1; width <= 9; ++width) {
      const Series candidate = seriesNamed(weight, width);
      if (std::strcmp(candidate.name, name) != 0) continue;
      series = candidate;
      return true;
    }
  }
  return false;
}

const char* smallCapsShape(const char* shape) {
  if (std::strcmp(shape, "it") == 0) return "scit";
  if (std::strcmp(shape, "sl") == 0) return "scsl";
  return "sc";
}

const char* figureSuffix(const Figures& figures) {
  const int tabular = figures.tabular ? 2 : 0;
  if (figures.oldStyle) return kFigureSuffixes[0 + tabular];
  if (figures.lining) return kFigureSuffixes[1 + tabular];
  return "";
}

Series seriesOf(const FontStyle& style) {
  int weight = clamp((style.weightClass + 50) / 100, 1, 9);
  if ((style.fsSelection & kSelectionBold) != 0) weight = kBoldWeight;
  const int width =
      style.widthClass >= 1 && style.widthClass <= 9 ? style.widthClass : kMediumWidth;
  return seriesNamed(weight, width);
}

const char* shapeOf(const FontStyle& style) {
  if ((style.fsSelection & kSelectionItalic) != 0) return "it";
  if ((style.fsSelection & kSelectionOblique) != 0 || style.slanted) return "sl";
  return "n";
}

std::size_t nfssFamilyName(const char* name, char* family, std::size_t size) {
  std::size_t length = 0;
  for (const char* c = name; *c != '\0' && length + 1 < size; ++c) {
    if ((*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9')) {
      family[length++] = *c;
    }
  }
  if (size > 0) family[length] = '\0';
  return length;
}

NfssEncoding nfssEncodingOf(const char* encodingFile) {
  const char* const slash = std::strrchr(encodingFile, '/');
  const char* const name = slash != nullptr ? slash + 1 : encodingFile;
  for (const EncodingRow& row : kEncodingRows) {
    if (std::strcmp(row.file, name) == 0) return NfssEncoding{row.encoding, true};
  }
  return NfssEncoding{"U", false};
}

int ts1Subset(const std::uint8_t (&codesWithGlyphs)[32]) {
  int subset = 0;
  for (const Ts1Check& check : kTs1Checks) {
    const bool present = (codesWithGlyphs[check.code / 8] & (1u << (check.code % 8))) != 0;
    if (!present && check.level > subset) subset = check.level;
  }
  return subset;
}

}  // namespace orvale
