// One glyph of glyf as the variation readers take it: the points of a simple glyph with its
// contours, or the components of a composite glyph, each with the four phantom points after
// them (left and right side, top and bottom) that carry the advance's deltas.
#pragma once

#include <cstdint>

#include "variation/var_types.h"
#include "variation/variable_font.h"

namespace orvale {

constexpr int kPhantomPoints = 4;
// The points of one glyph (or its components), the phantom points included; a glyph with more
// is refused as too large.
constexpr int kMaxGlyphPoints = 8192;
constexpr int kMaxContours = 2048;
constexpr int kMaxComponents = 256;
// Composite glyphs within composite glyphs, the outermost one counted.
constexpr int kMaxComponentDepth = 8;
// A glyph's data is read from the input's buffer, or from a copy of this size at most.
constexpr std::uint32_t kMaxGlyphDataCopy = 131072;

// Simple glyph flags.
constexpr std::uint8_t kXShort = 0x02;
constexpr std::uint8_t kYShort = 0x04;
constexpr std::uint8_t kRepeat = 0x08;
constexpr std::uint8_t kXSameOrPositive = 0x10;
constexpr std::uint8_t kYSameOrPositive = 0x20;

// Composite glyph flags.
constexpr std::uint16_t kArgsAreWords = 0x0001;
constexpr std::uint16_t kArgsAreXYValues = 0x0002;
constexpr std::uint16_t kHaveScale = 0x0008;
constexpr std::uint16_t kMoreComponents = 0x0020;
constexpr std::uint16_t kHaveXAndYScale = 0x0040;
constexpr std::uint16_t kHaveTwoByTwo = 0x0080;
constexpr std::uint16_t kHaveInstructions = 0x0100;
constexpr std::uint16_t kScaledComponentOffset = 0x0800;
constexpr std::uint16_t kUnscaledComponentOffset = 0x1000;

struct Component {
  std::uint16_t flags;
  std::uint16_t glyph;
  // The offset (x, y) when kArgsAreXYValues is set, else the two point numbers; after
  // variation, the varied offset rounded to font units.
  std::int32_t argument1;
  std::int32_t argument2;
  // F2Dot14, as stored: none, a scale (xx = yy), xx and yy, or xx, xy, yx, yy; they place a point
  // at x' = xx x + yx y, y' = xy x + yy y.
  int transformCount;
  std::int16_t transform[4];
};

struct GlyphPoints {
  std::uint16_t glyph;
  std::uint32_t dataOffset;  // the glyph's data in glyf
  std::uint32_t dataLength;
  std::int16_t numberOfContours;        // -1: composite; 0 with dataLength 0: no outline
  std::int16_t xMin, yMin, xMax, yMax;  // the header's bounds
  std::uint32_t instructionsOffset;     // in glyf
  std::uint16_t instructionLength;
  // The contours' last points, and each point's flags (on curve, overlap) as stored.
  int contourCount;
  std::uint16_t contourEnd[kMaxContours];
  std::uint8_t flags[kMaxGlyphPoints];
  // Points (or component offsets) and then the four phantom points: the default positions, and
  // after variation the summed deltas, unrounded.
  int pointCount;  // without the phantom points
  std::int32_t x[kMaxGlyphPoints];
  std::int32_t y[kMaxGlyphPoints];
  double dx[kMaxGlyphPoints];
  double dy[kMaxGlyphPoints];
  int componentCount;
  Component* components;                  // into the caller's array for this depth
  unsigned char copy[kMaxGlyphDataCopy];  // the glyph's data when the buffer cannot hold it
};

inline int totalPoints(const GlyphPoints& points) { return points.pointCount + kPhantomPoints; }

// Reads the glyph from glyf with its hmtx metrics into points (deltas zeroed), its components
// into components (room for kMaxComponents). damaged: glyf or loca does not hold it; tooLarge:
// more points, contours or components than the limits.
VarFault loadGlyphPoints(const VariableFont& font, std::uint16_t glyph, GlyphPoints& points,
                         Component* components);

}  // namespace orvale
