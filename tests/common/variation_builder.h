// Builds variable TrueType fonts for the tests from plain values: glyf outlines (simple and
// composite glyphs), fvar, avar, gvar (shared and embedded peaks, intermediate regions, shared
// and private point numbers, packed deltas), ItemVariationStores with their DeltaSetIndexMaps,
// HVAR and MVAR. Values in design units are given as doubles (fvar) and normalised ones as
// F2Dot14 integers (16384 is 1), as the tables store them.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "font_builder.h"

namespace var_fixture {

using fixture::Bytes;

// --- glyf ----------------------------------------------------------------------------------------

struct Point {
  int x;
  int y;
  bool onCurve = true;
};
using Contour = std::vector<Point>;

struct ComponentRecipe {
  std::uint16_t glyph;
  int x = 0;
  int y = 0;
  // F2Dot14 values: none, one scale, x and y scales, or the 2x2 matrix (xx, xy, yx, yy).
  std::vector<int> transform = {};
  bool wordArguments = false;  // the offset as int16 even where it fits a byte
  bool matchPoints = false;    // x and y are point numbers, not an offset
};

struct GlyphRecipe {
  std::uint16_t advance = 500;
  std::vector<Contour> contours;            // a simple glyph (none and no components: no outline)
  std::vector<ComponentRecipe> components;  // a composite glyph
  Bytes instructions;
};

// A simple glyph's data with the bounds of its points in the header.
Bytes simpleGlyph(const std::vector<Contour>& contours, const Bytes& instructions = {});

// --- fvar and avar -------------------------------------------------------------------------------

struct AxisRecipe {
  std::string tag;
  double minValue;
  double defaultValue;
  double maxValue;
  std::uint16_t nameID = 256;
};
struct InstanceRecipe {
  std::uint16_t subfamilyNameID;
  std::vector<double> coordinates;
  std::optional<std::uint16_t> postScriptNameID = std::nullopt;
};
// Every instance record gets a postScriptNameID (0xFFFF where none is given) when one has one.
Bytes fvarTable(const std::vector<AxisRecipe>& axes, const std::vector<InstanceRecipe>& instances);

// One segment map per axis: (fromCoordinate, toCoordinate) pairs, F2Dot14.
using SegmentMap = std::vector<std::pair<int, int>>;
Bytes avarTable(const std::vector<SegmentMap>& maps);

// --- gvar ----------------------------------------------------------------------------------------

struct TupleRecipe {
  std::vector<int> peak;        // embedded peak, one value per axis
  int sharedIndex = -1;         // 0 or more: the peak is that shared tuple instead
  std::vector<int> start, end;  // an intermediate region when given
  // Private point numbers: nullopt uses the glyph's shared ones, or (when it has none) private
  // ones that list every point; an empty list is the count 0, every point.
  std::optional<std::vector<int>> points = std::nullopt;
  std::vector<int> dx, dy;  // one per listed point (per point of the glyph for every point)
};
struct GlyphVariationRecipe {
  std::optional<std::vector<int>> sharedPoints = std::nullopt;  // empty list: every point
  std::vector<TupleRecipe> tuples;
};
// One entry per glyph (a glyph without tuples has no variation data).
Bytes gvarTable(int axisCount, const std::vector<std::vector<int>>& sharedTuples,
                const std::vector<GlyphVariationRecipe>& glyphs, bool longOffsets = false);

// Packed point numbers and packed deltas as gvar stores them (runs of at most 128 points and 64
// deltas; byte or word runs by value).
Bytes packedPoints(const std::vector<int>& points);
Bytes packedDeltas(const std::vector<int>& deltas);

// --- ItemVariationStore, HVAR, MVAR --------------------------------------------------------------

// One region: (start, peak, end) per axis, F2Dot14.
using RegionRecipe = std::vector<std::array<int, 3>>;
struct VariationDataRecipe {
  std::vector<int> regionIndexes;
  std::vector<std::vector<int>> rows;  // one delta per region index in each row (item)
  bool longWords = false;              // wide deltas of 32 bits, narrow ones of 16
  int wideColumns = 0;                 // at least these first columns are wide
};
// The wide columns are the first ones up to the last that needs them (or wideColumns).
Bytes itemVariationStore(int axisCount, const std::vector<RegionRecipe>& regions,
                         const std::vector<VariationDataRecipe>& data);

struct DeltaSetEntry {
  int outer;
  int inner;
};
Bytes deltaSetIndexMap(int format, const std::vector<DeltaSetEntry>& entries, int entrySize,
                       int innerBits);

// HVAR with the store and, when given, an advance width map (else the implicit one).
Bytes hvarTable(const Bytes& store, const std::optional<Bytes>& advanceMap = std::nullopt);

struct MvarRecord {
  std::string tag;
  int outer;
  int inner;
};
Bytes mvarTable(const Bytes& store, std::vector<MvarRecord> records);

// --- a whole variable font -----------------------------------------------------------------------

struct MetricsRecipe {
  int xHeight = 500;
  int capHeight = 700;
  int typoAscender = 800;
  int typoDescender = -200;
  int strikeoutSize = 50;
  int strikeoutPosition = 250;
  int underlinePosition = -100;
  int underlineThickness = 50;
  std::uint16_t weightClass = 400;
  std::uint16_t widthClass = 5;
};

struct VarFontRecipe {
  std::uint16_t unitsPerEm = 1000;
  std::vector<GlyphRecipe> glyphs;
  std::vector<AxisRecipe> axes;
  std::vector<InstanceRecipe> instances;
  std::optional<std::vector<SegmentMap>> avar = std::nullopt;
  std::vector<std::vector<int>> sharedTuples;
  std::vector<GlyphVariationRecipe> variations;  // gvar when not empty (padded to every glyph)
  bool longGvarOffsets = false;
  bool longLoca = false;
  std::optional<Bytes> hvar = std::nullopt;
  std::optional<Bytes> mvar = std::nullopt;
  MetricsRecipe metrics;
  std::vector<fixture::Table> extraTables;

  std::vector<fixture::Table> tables() const;
  Bytes build() const { return fixture::buildFont(tables()); }
};

// A closed quadratic outline: a box from (x0, y0) to (x1, y1), corners on the curve, with an
// off-curve point halfway along the top edge.
Contour box(int x0, int y0, int x1, int y1);

}  // namespace var_fixture
