// The conversion of one font into its PL file: the one entry of the conversion library, as the
// command line, the benchmark and the fuzz target call it. A plain call: the run's settings, a
// workspace, and a request (the font and where its outputs go) in; a result out.
//
//   constinit Workspace work{};  // large: static, zeroed (see workspace.h)
//   const ConversionRequest request{"times.ttf", "times.ttf", &input, plStream, nullptr};
//   if (convertFont(settings, work, request).status != 0) ...the PL file was not made
//
// Nothing is kept between two calls: the same workspace serves one conversion after another,
// under any settings, and two threads convert at once with a workspace each.
#pragma once

#include <cstdint>
#include <cstdio>

#include "base/font_input.h"
#include "base/font_job.h"
#include "base/font_style.h"
#include "base/settings.h"
#include "convert/workspace.h"
#include "variation/byte_sink.h"

namespace orvale {

// With -m, what the companion encoding file and the map line of a font are made of.
constexpr int kDriverNameSize = 64;
struct CompanionNames {
  // The font's PostScript name (name ID 6) when a map line can carry it, else empty.
  char postScriptName[kDriverNameSize];
  // For each code the glyph name that the PDF drivers find the code's glyph by; empty: none
  // (.notdef in the companion encoding).
  char glyphName[kCodeCount][kDriverNameSize];
  // The font has PostScript outlines, which pdfTeX embeds only whole: << in the map line.
  bool wholeFont;
};

// What request.instance may say besides the index of a named instance of fvar.
constexpr std::int32_t kFontAsItIs = -1;        // no variation: the font's own outlines
constexpr std::int32_t kSettingsLocation = -2;  // the location of the settings' -x (none: default)

struct ConversionRequest {
  const char* inputPath;  // the font as opened: every message of the conversion names it
  const char* baseName;   // the font's file name, for the first comment of the PL file
  FontInput* font;        // the font, read from its start
  std::FILE* pl;          // where the PL text goes
  // In the encoding road, where the companion's names go; nullptr when none are wanted.
  CompanionNames* companion;
  // In the encoding road, the OpenType features of -f; nullptr (or none in the list): none.
  const FeatureList* features = nullptr;
  // In the encoding road: the font of a collection (from 0; a font file has the one font 0), and
  // the instance of a variable font: a named instance of fvar (from 0), or one of the above.
  std::int32_t face = 0;
  std::int32_t instance = kFontAsItIs;
};

struct ConversionResult {
  // 0, or -1 after the message: the PL file holds what was written before the failure.
  std::int16_t status;
  // When status is 0: the font's family, weight, width and slant, and which codes have a glyph
  // (bit code % 8 of byte code / 8), for the LaTeX files of the command line.
  FontStyle style;
  std::uint8_t codesWithGlyphs[kCodeCount / 8];
  // Bit i: the feature request.features->tag[i] of -f was in the font, and the codes' glyphs
  // went through its substitutions; the others were ignored with a warning.
  std::uint32_t featuresApplied;
};

// Converts the font of the request: reads its tables in the order of its road (the byte road,
// or the encoding road when the settings have an encoding) and writes the PL file. Allocates no
// memory; console text goes to settings.console.
ConversionResult convertFont(const Settings& settings, Workspace& work,
                             const ConversionRequest& request);

// The conversions that one font file takes in the encoding road: each font of a collection, and
// of a variable font each named instance of fvar (or the one location of -x, or, when fvar has no
// named instance, the default).
struct FontPlan {
  std::int32_t faceCount;  // 1, or the fonts of a collection
  bool collection;         // a ttcf collection: each font's files take "-<n>"
  // The font request.face:
  bool variable;               // it has fvar: it is converted at locations
  bool cff2;                   // its outlines are CFF2, for which no static font is written
  bool namedInstances;         // its conversions are fvar's named instances 0, 1, ...
  std::int32_t instanceCount;  // its conversions; request.instance of each: its index when
                               // namedInstances, else kSettingsLocation (kFontAsItIs when
                               // the font is not variable)
  // The instance request.instance (unless kFontAsItIs): its names, the label empty at the
  // default.
  InstanceNames names;
};

// Reads what the plan needs of the request's font file, silently: a part that cannot be read
// leaves the plan at one conversion, whose own messages say what is wrong. The byte road reads
// every file as one font as it is.
void planFont(const Settings& settings, Workspace& work, const ConversionRequest& request,
              FontPlan& plan);

// With -m, for the drivers: the static TrueType font of the request's instance, into the sink
// (see variation/static_instance.h); the request's font is best held in memory, as the writer
// reads it all over. Returns 0, or -1 after the message: a font with CFF2 outlines, or one the
// writer cannot take.
std::int16_t writeInstanceFont(const Settings& settings, Workspace& work,
                               const ConversionRequest& request, ByteSink& sink);

}  // namespace orvale
