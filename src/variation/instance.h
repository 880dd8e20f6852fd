// A variable font at one location: what the glyph readers need there (gvar, HVAR and MVAR with
// the scalars of their regions), each glyph's varied bounds and advance width, and the varied
// font-wide metrics. Nothing is allocated: the caller gives the instance record and the
// workspace, whose fixed arrays hold one glyph at a time.
#pragma once

#include <cstdint>

#include "base/font_job.h"
#include "variation/glyph_points.h"
#include "variation/glyph_variations.h"
#include "variation/metric_variations.h"
#include "variation/var_types.h"
#include "variation/variable_font.h"

namespace orvale {

struct VariationInstance {
  const VariableFont* font;
  Location location;
  GvarTable gvar;
  HvarTable hvar;
  RegionScalars hvarScalars;
  MvarTable mvar;
  RegionScalars mvarScalars;
};

// The static font writer's record of every glyph of the instance.
constexpr int kMaxGlyphs = 65536;
struct InstanceGlyphs {
  std::uint32_t offset[kMaxGlyphs + 1];  // in the glyf table written
  std::uint16_t advance[kMaxGlyphs];
  std::int16_t lsb[kMaxGlyphs];
};

// The varied bounds of a glyph, kept while a whole font is varied: a component placed by an
// offset alone takes them moved by the offset, which is what its points give, so a glyph used
// by many composites is varied once.
struct KeptBounds {
  bool known;
  bool hasBounds;
  std::int32_t xMin, yMin, xMax, yMax;
};

struct VariationWorkspace {
  GlyphPoints points;  // the glyph being varied
  TupleScratch tuple;
  // The components of the composite glyph at each depth, offsets varied; depth 0 is the glyph
  // asked for.
  Component components[kMaxComponentDepth][kMaxComponents];
  InstanceGlyphs glyphs;
  // While keepBounds is set (startKeepingBounds), varyGlyph keeps the bounds of each glyph it
  // varies, itself or as a component, and takes them for the components it meets again;
  // keptGlyphs lists the entries known, which stopKeepingBounds forgets.
  bool keepBounds;
  KeptBounds keptBounds[kMaxGlyphs];
  std::uint16_t keptGlyphs[kMaxGlyphs];
  std::uint32_t keptCount;
};

// For varying many glyphs of one instance (a whole font, the codes of a conversion): glyphs
// used as components are varied once. Every stop belongs to a start.
void startKeepingBounds(VariationWorkspace& workspace);
void stopKeepingBounds(VariationWorkspace& workspace);

struct VariedGlyph {
  bool hasBounds;  // whether it has points at all (a space has none: its bounds are 0)
  std::int32_t xMin, yMin, xMax, yMax;
  std::int32_t advance;
  double leftSideX;  // the varied left phantom point, unrounded
  // What the glyph itself holds, for writing it again: whether it has data at all,
  // numberOfContours (-1: composite), and
  // a composite's component count and instructions (in glyf).
  bool hasData;
  std::int16_t numberOfContours;
  int componentCount;
  std::uint32_t instructionsOffset;
  std::uint16_t instructionLength;
};

// Reads gvar, HVAR and MVAR of the font for the location. damaged: one of them is.
VarFault prepareInstance(const VariableFont& font, const Location& location,
                         VariationInstance& instance);

// The glyph at the instance's location: its points (and those of its components) with the deltas
// applied and rounded to font units, its bounds from them, and its advance width from HVAR, else
// from the phantom points. After it, the workspace holds the glyph: the points of a simple
// glyph, the components (offsets varied) of a composite one at depth 0. unsupported: a
// component placed by matching points; tooLarge: components nested deeper than the limit.
VarFault varyGlyph(const VariationInstance& instance, VariationWorkspace& workspace,
                   std::uint16_t glyph, VariedGlyph& varied);

// The value of a font-wide metric with its MVAR tag (xhgt, undo, ...) at the location, from the
// default value; the default itself when MVAR does not vary it.
std::int32_t variedMetric(const VariationInstance& instance, Tag tag, std::int32_t value);

}  // namespace orvale
