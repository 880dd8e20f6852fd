#include "variation/instance.h"

namespace orvale {

namespace {

// Where a point of a component lands in the outermost glyph:
// x' = a x + c y + e, y' = b x + d y + f.
struct Placement {
  double a, b, c, d, e, f;
};

constexpr Placement kNoMove = {1, 0, 0, 1, 0, 0};

struct Bounds {
  bool any;
  double xMin, yMin, xMax, yMax;
};

void addPoint(Bounds& bounds, double x, double y) {
  if (!bounds.any) {
    bounds = Bounds{true, x, y, x, y};
    return;
  }
  if (x < bounds.xMin) bounds.xMin = x;
  if (y < bounds.yMin) bounds.yMin = y;
  if (x > bounds.xMax) bounds.xMax = x;
  if (y > bounds.yMax) bounds.yMax = y;
}

// The component's placement within its parent placed by outer: its 2x2 transform (F2Dot14),
// then its offset, which kScaledComponentOffset (without kUnscaledComponentOffset) transforms too.
Placement placeComponent(const Placement& outer, const Component& component) {
  double xx = 1, xy = 0, yx = 0, yy = 1;
  const std::int16_t* t = component.transform;
  if (component.transformCount == 1) xx = yy = fromF2Dot14(t[0]);
  if (component.transformCount == 2) {
    xx = fromF2Dot14(t[0]);
    yy = fromF2Dot14(t[1]);
  }
  if (component.transformCount == 4) {
    xx = fromF2Dot14(t[0]);
    xy = fromF2Dot14(t[1]);
    yx = fromF2Dot14(t[2]);
    yy = fromF2Dot14(t[3]);
  }
  double ox = component.argument1;
  double oy = component.argument2;
  const bool scaled = (component.flags & kScaledComponentOffset) != 0 &&
                      (component.flags & kUnscaledComponentOffset) == 0;
  if (scaled) {
    const double sx = xx * ox + yx * oy;
    oy = xy * ox + yy * oy;
    ox = sx;
  }
  // The inner placement: x' = xx x + yx y + ox, y' = xy x + yy y + oy; then the outer one.
  Placement placed;
  placed.a = outer.a * xx + outer.c * xy;
  placed.b = outer.b * xx + outer.d * xy;
  placed.c = outer.a * yx + outer.c * yy;
  placed.d = outer.b * yx + outer.d * yy;
  placed.e = outer.a * ox + outer.c * oy + outer.e;
  placed.f = outer.b * ox + outer.d * oy + outer.f;
  return placed;
}

// Loads the glyph, applies its deltas and rounds its points; the components go to depth's array.
VarFault loadVaried(const VariationInstance& instance, VariationWorkspace& workspace,
                    std::uint16_t glyph, int depth) {
  GlyphPoints& points = workspace.points;
  VarFault fault = loadGlyphPoints(*instance.font, glyph, points, workspace.components[depth]);
  if (fault == VarFault::none) {
    fault = addGlyphDeltas(instance.gvar, instance.location, points, workspace.tuple);
  }
  if (fault != VarFault::none) return fault;
  for (int i = 0; i < points.pointCount; ++i) {
    points.x[i] = roundToUnit(points.x[i] + points.dx[i]);
    points.y[i] = roundToUnit(points.y[i] + points.dy[i]);
  }
  for (int i = 0; i < points.componentCount; ++i) {
    Component& component = points.components[i];
    if ((component.flags & kArgsAreXYValues) == 0) return VarFault::unsupported;
    component.argument1 = points.x[i];
    component.argument2 = points.y[i];
  }
  return VarFault::none;
}

void keep(VariationWorkspace& workspace, std::uint16_t glyph, const Bounds& bounds) {
  KeptBounds& kept = workspace.keptBounds[glyph];
  if (!kept.known) workspace.keptGlyphs[workspace.keptCount++] = glyph;
  kept = KeptBounds{true,
                    bounds.any,
                    roundToUnit(bounds.xMin),
                    roundToUnit(bounds.yMin),
                    roundToUnit(bounds.xMax),
                    roundToUnit(bounds.yMax)};
}

VarFault addGlyphBounds(const VariationInstance& instance, VariationWorkspace& workspace,
                        std::uint16_t glyph, int depth, const Placement& placement, Bounds& bounds);

// A component placed by its offset alone, while bounds are kept: the kept bounds of its glyph,
// worked out (in the glyph's own place) the first time, moved by the offset. As every bound is
// rounded the same way and the offsets are whole units, this is what its points give.
VarFault addMovedComponent(const VariationInstance& instance, VariationWorkspace& workspace,
                           std::uint16_t glyph, int depth, const Placement& placed,
                           Bounds& bounds) {
  const KeptBounds& kept = workspace.keptBounds[glyph];
  if (!kept.known) {
    Bounds own{};
    const VarFault fault = addGlyphBounds(instance, workspace, glyph, depth, kNoMove, own);
    if (fault != VarFault::none) return fault;
    keep(workspace, glyph, own);
  }
  if (kept.hasBounds) {
    addPoint(bounds, kept.xMin + placed.e, kept.yMin + placed.f);
    addPoint(bounds, kept.xMax + placed.e, kept.yMax + placed.f);
  }
  return VarFault::none;
}

// Adds the points of the glyph (its components' points for a composite), placed, to bounds.
VarFault addGlyphBounds(const VariationInstance& instance, VariationWorkspace& workspace,
                        std::uint16_t glyph, int depth, const Placement& placement,
                        Bounds& bounds) {
  // Depth 0 is loaded by the caller, which keeps its phantom points.
  if (depth > 0) {
    const VarFault fault = loadVaried(instance, workspace, glyph, depth);
    if (fault != VarFault::none) return fault;
  }
  const GlyphPoints& points = workspace.points;
  if (points.numberOfContours > 0) {
    for (int i = 0; i < points.pointCount; ++i) {
      const double x = points.x[i];
      const double y = points.y[i];
      addPoint(bounds, placement.a * x + placement.c * y + placement.e,
               placement.b * x + placement.d * y + placement.f);
    }
    return VarFault::none;
  }
  const int count = points.componentCount;
  if (count > 0 && depth + 1 >= kMaxComponentDepth) return VarFault::tooLarge;
  for (int i = 0; i < count; ++i) {
    const Component& component = workspace.components[depth][i];
    const Placement placed = placeComponent(placement, component);
    const bool moved = placed.a == 1 && placed.b == 0 && placed.c == 0 && placed.d == 1;
    const VarFault fault =
        workspace.keepBounds && moved
            ? addMovedComponent(instance, workspace, component.glyph, depth + 1, placed, bounds)
            : addGlyphBounds(instance, workspace, component.glyph, depth + 1, placed, bounds);
    if (fault != VarFault::none) return fault;
  }
  return VarFault::none;
}

}  // namespace

VarFault prepareInstance(const VariableFont& font, const Location& location,
                         VariationInstance& instance) {
  instance.font = &font;
  instance.location = location;
  if (!readGvar(font.gvar, instance.gvar) || !readHvar(font.hvar, instance.hvar) ||
      !readMvar(font.mvar, instance.mvar)) {
    return VarFault::damaged;
  }
  computeRegionScalars(instance.hvar.store, location, instance.hvarScalars);
  computeRegionScalars(instance.mvar.store, location, instance.mvarScalars);
  return VarFault::none;
}

VarFault varyGlyph(const VariationInstance& instance, VariationWorkspace& workspace,
                   std::uint16_t glyph, VariedGlyph& varied) {
  varied = VariedGlyph{};
  VarFault fault = loadVaried(instance, workspace, glyph, 0);
  if (fault != VarFault::none) return fault;
  // What the glyph holds and its phantom points, before its components' points take its place.
  const GlyphPoints& points = workspace.points;
  varied.hasData = points.dataLength > 0;
  varied.numberOfContours = points.numberOfContours;
  varied.componentCount = points.componentCount;
  varied.instructionsOffset = points.instructionsOffset;
  varied.instructionLength = points.instructionLength;
  const int left = points.pointCount;
  varied.leftSideX = points.x[left] + points.dx[left];
  const double rightSideX = points.x[left + 1] + points.dx[left + 1];
  Bounds bounds{};
  fault = addGlyphBounds(instance, workspace, glyph, 0, kNoMove, bounds);
  if (fault != VarFault::none) return fault;
  if (bounds.any) {
    varied.hasBounds = true;
    varied.xMin = roundToUnit(bounds.xMin);
    varied.yMin = roundToUnit(bounds.yMin);
    varied.xMax = roundToUnit(bounds.xMax);
    varied.yMax = roundToUnit(bounds.yMax);
  }
  if (workspace.keepBounds) keep(workspace, glyph, bounds);
  std::uint16_t advance = 0;
  std::int16_t lsb = 0;
  horizontalMetricsOf(*instance.font, glyph, advance, lsb);
  double delta = 0;
  if (instance.hvar.present && advanceDelta(instance.hvar, instance.hvarScalars, glyph, delta)) {
    varied.advance = advance + roundToUnit(delta);
  } else {
    varied.advance = roundToUnit(rightSideX - varied.leftSideX);
  }
  if (varied.advance < 0) varied.advance = 0;
  return VarFault::none;
}

void startKeepingBounds(VariationWorkspace& workspace) { workspace.keepBounds = true; }

void stopKeepingBounds(VariationWorkspace& workspace) {
  for (std::uint32_t i = 0; i < workspace.keptCount; ++i) {
    workspace.keptBounds[workspace.keptGlyphs[i]].known = false;
  }
  workspace.keptCount = 0;
  workspace.keepBounds = false;
}

std::int32_t variedMetric(const VariationInstance& instance, Tag tag, std::int32_t value) {
  double delta = 0;
  if (!metricDelta(instance.mvar, instance.mvarScalars, tag, delta)) return value;
  return value + roundToUnit(delta);
}

}  // namespace orvale
