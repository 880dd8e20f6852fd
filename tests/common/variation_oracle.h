// The variation library opened on font bytes, and its independent readers: fontTools' instancer
// (tests/scripts/instance_metrics.py) and HarfBuzz with the same variations set.
#pragma once

#include <hb.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "font_builder.h"
#include "variation/axes.h"
#include "variation/instance.h"
#include "variation/static_instance.h"

namespace varcheck {

// A font held in memory with its tables and axes; a location given as "wght=700,slnt=-10".
struct OpenFont {
  fixture::Bytes bytes;
  orvale::FontInput input;
  orvale::VariableFont font;
  orvale::AxisTable axes;
  orvale::VarFault fault;  // of opening the font or reading its axes (when it has fvar)
};
std::unique_ptr<OpenFont> openFont(fixture::Bytes bytes);

// The user location of the text (unnamed axes at their default); the test fails on a tag that
// names no axis.
orvale::UserLocation userLocation(const orvale::AxisTable& axes, const std::string& text);

// The instance and workspace of one location, made on the heap for the test.
struct Instance {
  orvale::UserLocation user;
  orvale::Location location;
  std::unique_ptr<orvale::VariationInstance> instance;
  std::unique_ptr<orvale::VariationWorkspace> workspace;
  orvale::VarFault fault;
};
std::unique_ptr<Instance> instanceAt(const OpenFont& font, const std::string& location);

// Every glyph at the instance; a glyph that could not be varied fails the test.
std::vector<orvale::VariedGlyph> variedGlyphs(Instance& instance, std::uint16_t glyphCount);

// The static font of the instance written into memory.
fixture::Bytes staticFont(const OpenFont& font, Instance& instance);

struct GlyphRecord {
  int advance;
  int lsb;
  bool bounded;
  int xMin, yMin, xMax, yMax;
};
struct InstancerResult {
  int status = -1;
  std::string error;
  std::vector<GlyphRecord> glyphs;
  int outlinesCompared = -1;
  int outlinesDifferent = -1;
  std::vector<std::string> differs;
  std::vector<std::tuple<std::string, std::string, std::string>> fields;  // name, expected, ours
};

// Whether python3 with fontTools' instancer is there; in CI it must be (the test fails).
bool fontToolsPresent();
// Skips (or in CI fails) the test when fontTools is missing.
#define SKIP_WITHOUT_FONTTOOLS()                                                \
  do {                                                                          \
    if (!varcheck::fontToolsPresent()) {                                        \
      if (support::inCi()) FAIL() << "CI needs fontTools for /usr/bin/python3"; \
      GTEST_SKIP() << "fontTools is not installed for /usr/bin/python3";        \
    }                                                                           \
  } while (false)

// The instancer on the font file at the location; with a static font, its comparison too.
InstancerResult runInstancer(const std::filesystem::path& font, const std::string& location,
                             const std::filesystem::path& staticFont = {});

// Checks every glyph against the instancer's: advance, bounds, and (for the static font) lsb.
void expectGlyphsMatch(const std::vector<orvale::VariedGlyph>& ours,
                       const std::vector<GlyphRecord>& theirs, const std::string& what);

// The sum of the bytes' 32-bit big-endian words, the last one padded with zeros: a table's
// checksum; for a whole font file, checkSumAdjustment makes it 0xB1B0AFBA.
std::uint32_t wholeChecksum(const fixture::Bytes& bytes);

// Checks the static font written for an instance against the instancer's comparison of it: its
// outlines point for point, its tables' values, and its whole checksum.
void expectStaticFontMatches(const InstancerResult& instancer, std::uint16_t glyphCount,
                             const fixture::Bytes& written);

// Runs ttx over the font; the text of its errors, empty when it read the font cleanly.
std::string ttxErrors(const std::filesystem::path& font);

// HarfBuzz's font over the bytes at the location ("wght=700,slnt=-10").
class HarfBuzzFont {
 public:
  HarfBuzzFont(const fixture::Bytes& bytes, const std::string& location);
  ~HarfBuzzFont();
  HarfBuzzFont(const HarfBuzzFont&) = delete;
  HarfBuzzFont& operator=(const HarfBuzzFont&) = delete;
  hb_font_t* font() const { return font_; }
  int advance(unsigned glyph) const;
  // xMin, yMin, xMax, yMax
  std::tuple<int, int, int, int> bounds(unsigned glyph) const;

 private:
  hb_blob_t* blob_;
  hb_face_t* face_;
  hb_font_t* font_;
};

}  // namespace varcheck

namespace varcheck {

// Every glyph of the font at each location against the instancer (advance and bounds) and
// HarfBuzz (advance; bounds, less the left phantom point, which HarfBuzz moves the outline by:
// exact for simple glyphs whose phantom point lands on a whole unit, else within a unit, as
// HarfBuzz 6 leaves composite offsets and that point unrounded). Returns how many glyph
// comparisons were made.
int expectAgreesWithOracles(const fixture::Bytes& bytes, const std::vector<std::string>& locations);

}  // namespace varcheck
